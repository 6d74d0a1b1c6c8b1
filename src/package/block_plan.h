// Which blocks the wanted data parts visit, and in what order: arithmetic
// over where the parts lie in the unpacked stream, nothing read.
#pragma once

#include <cstdint>

#include "package/opened_package.h"

namespace vorlex {

inline constexpr uint32_t kAllParts = (1u << kPartCount) - 1;

// One block to inflate, and the bytes it inflates to.
struct BlockVisit {
  uint32_t block = 0;
  uint32_t length = 0;  // blockSize, less for the stream's last block
};

// The wanted parts are visited in order, each from the block that holds its
// first byte to the one that holds its last. A block that ends one visited
// part and starts the next is visited once, so that it is read and inflated
// once. Parts from the first that reaches past the unpacked stream on are
// neither covered nor visited.
class BlockPlan {
 public:
  // Only the parts whose bits are set in wantedParts (bit k for part k) are
  // visited. blockSize is above 0: the block directory refuses 0.
  BlockPlan(const PartRanges& parts, uint32_t blockSize, uint32_t unpackedSize,
            uint32_t wantedParts);

  const PartRange& Range(uint32_t part) const { return parts_[part]; }
  // Whether part, and so every part before it, ends within the stream.
  bool Covers(uint32_t part) const { return part < coveredParts_; }
  // Whether any block is to be visited at all.
  bool HasVisits() const;
  // The next visit; false once all are taken.
  bool NextVisit(BlockVisit& visit);

  uint64_t BlockAt(uint64_t position) const { return position / blockSize_; }
  uint64_t OffsetInBlock(uint64_t position) const { return position % blockSize_; }

 private:
  // Whether part is covered, wanted and holds any bytes.
  bool HasBlocks(uint32_t part) const {
    return Covers(part) && (wantedParts_ >> part & 1) != 0 && parts_[part].size > 0;
  }

  PartRanges parts_;
  uint32_t blockSize_;
  uint32_t unpackedSize_;
  uint32_t wantedParts_;
  uint32_t coveredParts_ = 0;  // the parts before the first past the stream

  // The visits still to take: those of parts from nextPart_ on, and before
  // them the blocks from nextBlock_ to lastBlock_.
  uint32_t nextPart_ = 0;
  uint64_t nextBlock_ = 1;
  uint64_t lastBlock_ = 0;
  uint64_t previousBlock_ = UINT64_MAX;
};

}  // namespace vorlex
