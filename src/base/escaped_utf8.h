// Bytes as UTF-8 that keeps what does not decode: each such byte becomes a
// lone surrogate, U+DC80 to U+DCFF, as Python's os.fsdecode turns it, so
// that a reader can have the bytes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlex {

// The first of a surrogate escape's three bytes (U+DC80 to U+DCFF are
// ED B2 80 to ED B3 BF).
inline constexpr unsigned char kEscapeLead = 0xED;

// Appends the escape of byte (0x80 or more) to out.
inline void AppendEscapedByte(std::string& out, unsigned char byte) {
  const uint32_t point = 0xDC00u + byte;
  out += static_cast<char>(kEscapeLead);
  out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (point & 0x3F));
}

// The length of the well-formed UTF-8 character at text[at] (no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0 when there is none.
size_t Utf8CharacterLength(std::string_view text, size_t at);

// The byte that the escape at text[at] stands for, or -1 when no escape
// begins there.
int EscapedByteAt(std::string_view text, size_t at);

// text, taken as UTF-8, with every byte that is not part of a well-formed
// character escaped.
std::string Utf8WithEscapes(std::string_view text);

}  // namespace vorlex
