/*
 * Turns the wanted parts' byte ranges into block numbers by division alone. The constructor
 * settles how many leading parts fit the stream; NextVisit then uses up one part's block range
 * before loading the next, keeping its place between calls.
 */
#include "package/block_plan.h"

#include <algorithm>

namespace vorlex {

BlockPlan::BlockPlan(const PartRanges& parts, uint32_t blockSize, uint32_t unpackedSize,
                     uint32_t wantedParts)
    : parts_(parts), blockSize_(blockSize), unpackedSize_(unpackedSize),
      wantedParts_(wantedParts) {
  while (coveredParts_ < kPartCount && parts_[coveredParts_].end() <= unpackedSize_) {
    ++coveredParts_;
  }
}

bool BlockPlan::HasVisits() const {
  for (uint32_t k = 0; k < kPartCount; ++k) {
    if (HasBlocks(k)) return true;
  }
  return false;
}

bool BlockPlan::NextVisit(BlockVisit& visit) {
  for (;;) {
    while (nextBlock_ <= lastBlock_) {
      const uint64_t candidate = nextBlock_++;
      // With blockSize 100, a part ending at 150 and one starting there both name block 1, which
      // is handed out once.
      if (candidate == previousBlock_) continue;
      previousBlock_ = candidate;
      visit.block = static_cast<uint32_t>(candidate);
      visit.length = static_cast<uint32_t>(
          std::min<uint64_t>(blockSize_, unpackedSize_ - candidate * blockSize_));
      return true;
    }
    if (nextPart_ >= coveredParts_) return false;
    const uint32_t part = nextPart_++;
    if (HasBlocks(part)) {
      nextBlock_ = parts_[part].start / blockSize_;
      lastBlock_ = (parts_[part].end() - 1) / blockSize_;
    }
  }
}

}  // namespace vorlex
