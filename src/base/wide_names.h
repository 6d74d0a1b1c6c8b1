// Names as Windows stores them, in UTF-16 where an unpaired surrogate is
// allowed, and as the program carries them, in UTF-8. An unpaired surrogate
// takes the three bytes its code point would take, so that every name
// converts back to exactly the code units it came from. Plain code, so that
// both builds compile and test it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlex {

std::string Utf8FromWide(std::u16string_view name);

// The inverse of Utf8FromWide; each byte that starts no character in that
// form becomes U+FFFD.
std::u16string WideFromUtf8(std::string_view name);

// How many UTF-16 code units WideFromUtf8 gives for name.
size_t WideLength(std::string_view name);

}  // namespace vorlex
