#include "package/block_reader.h"

#include <algorithm>

#include "package/block_failure.h"

namespace vorlex {

uint32_t BlockReader::LargestRead() const {
  return static_cast<uint32_t>(std::max<uint64_t>(
      std::min<uint64_t>(directory_.largestAccepted, package_.size), 1));
}

StageResult BlockReader::Read(uint32_t block, unsigned char* input, uint32_t& offset,
                              uint32_t& size) {
  if (block >= directory_.acceptedCount) {
    return BlockFailure(Failure::kUnplacedBlock, 0, block);
  }
  uint32_t p = 0;
  uint32_t s = 0;
  if (StageResult r = locator_.Locate(block, p, s); !r.ok()) {
    r.place.inBlockStream = true;  // met here, not in the directory's own stage
    return r;
  }
  offset = p;
  size_t got = 0;
  // A block larger than the file cannot be read whole.
  const Status read =
      s > inputSize_ ? Status::Ok() : ReadPackageAt(platform_, package_, p, input, s, got);
  if (!read.ok() || got != s) return BlockFailure(Failure::kReadBlock, read.code(), p, s);
  size = s;
  return StageResult::Success();
}

}  // namespace vorlex
