// The one conversion from UTF-16LE text to the user's character set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/starts_afresh.h"
#include "platform/text_converter.h"

namespace vorlex {

// Converts byteLength / 2 code units of UTF-16LE text (an odd last byte is
// not converted) into out, which holds capacity bytes, and drops trailing
// zero bytes; length is what is left. Fails when there is no code unit, the
// output does not fit, or nothing but zero bytes is left (code 0: no system
// call failed).
// replaced is how many characters the set lacked (TextConverter::ConvertText).
Status ConvertToCharset(TextConverter& converter, const unsigned char* wide, size_t byteLength,
                         unsigned char* out, size_t capacity, size_t& length, size_t& replaced);
// The same, where what was replaced does not matter.
inline Status ConvertToCharset(TextConverter& converter, const unsigned char* wide,
                                size_t byteLength, unsigned char* out, size_t capacity,
                                size_t& length) {
  size_t replaced = 0;
  return ConvertToCharset(converter, wide, byteLength, out, capacity, length, replaced);
}

// The capacity that holds any conversion of unitCount code units.
uint64_t WorstCaseCharsetSize(TextConverter& converter, uint64_t unitCount);

// Where to end a piece of a longer UTF-16LE text: of its next unitCount
// units, after which more follow, how many to convert now (at least one).
// In a set that ConvertsInPieces, the piece converts alone to the bytes it
// has in the whole text as long as the unit after it cannot compose with the
// ones before it, and that is where the piece ends; only when no such unit
// is among them does it end after the last, short of a lead surrogate.
size_t WidePieceLength(const unsigned char* utf16le, size_t unitCount);

}  // namespace vorlex
