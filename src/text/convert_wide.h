// The one conversion from UTF-16LE text to the user's character set.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlex {

// Converts byteLength / 2 code units of UTF-16LE text (an odd last byte is
// not converted) into out, which holds capacity bytes, drops trailing zero
// bytes and returns the length left. Returns 0 for failure: no code unit,
// output that does not fit, or nothing but zero bytes.
uint32_t ConvertWideToAnsi(Platform& platform, const unsigned char* wide,
                           uint32_t byteLength, unsigned char* out,
                           uint64_t capacity);

// The capacity that holds any conversion of unitCount code units.
uint64_t WorstCaseAnsiSize(Platform& platform, uint64_t unitCount);

}  // namespace vorlex
