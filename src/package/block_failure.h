// Failures met while the data parts' blocks are read.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"

namespace vorlex {

// Marked as met while reading blocks, for the kinds that other stages meet
// too (a directory read, memory).
inline StageResult BlockFailure(Failure failure, SystemError code = 0, uint32_t first = 0,
                                uint32_t second = 0) {
  StageResult result = StageResult::Failed(failure, code, first, second);
  result.readingBlocks = true;
  return result;
}

}  // namespace vorlex
