// Failures met while the data parts' blocks are read.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"

namespace vorlex {

// Placed in the block stream, where it was met.
inline StageResult BlockFailure(Failure failure, SystemError code = 0, uint32_t first = 0,
                                uint32_t second = 0) {
  StageResult result = StageResult::Failed(failure, code, first, second);
  result.place.inBlockStream = true;
  return result;
}

// Whether failure is about one block that cannot be had: the kinds a
// BlockStream names the block of.
inline bool IsBlockDamage(Failure failure) {
  return failure == Failure::kUnplacedBlock || failure == Failure::kReadBlock ||
         failure == Failure::kDecompressBlock;
}

// Whether a check can go on past such a block: one that does not inflate
// leaves where every later block lies known; a block that cannot be read or
// located does not (the file is cut short, the directory gives no place).
inline bool CanPassDamage(const StageResult& failure) {
  return failure.failure == Failure::kDecompressBlock;
}

}  // namespace vorlex
