// Each failure's name, as a program that calls vorlex tells failures apart.
#pragma once

#include "failure/stage_result.h"

namespace vorlex {

// A short lower-case name ("decompress_block"), the same in every release;
// "" for kNone.
const char* FailureName(Failure failure);

}  // namespace vorlex
