// Counts and offsets as people read large numbers.
#pragma once

#include <cstdint>
#include <string>

namespace vorlex {

// value in decimal with a comma between each group of three digits:
// "78,905,344".
std::string GroupedNumber(uint64_t value);

}  // namespace vorlex
