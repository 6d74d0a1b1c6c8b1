/*
 * Goes through the text one well-formed character at a time: characters are copied whole, and a
 * byte that starts none becomes a three-byte escape. Surrogates count as ill-formed, so an escape
 * already in the input is itself escaped byte by byte, and decoding the output gives back the
 * original bytes.
 */
#include "base/escaped_utf8.h"

namespace vorlex {

size_t Utf8CharacterLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // The second byte's range, which rules out overlong forms, surrogates and
  // code points past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A character cut off by the end of text has no length; at must lie before that end, as byte(0)
  // is already read.
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

int EscapedByteAt(std::string_view text, size_t at) {
  if (text.size() - at < 3 || static_cast<unsigned char>(text[at]) != kEscapeLead) return -1;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto third = static_cast<unsigned char>(text[at + 2]);
  if ((second != 0xB2 && second != 0xB3) || (third & 0xC0) != 0x80) return -1;
  // ED B3 A9 gives 0xC0 | 0x29 = 0xE9.
  return ((second & 0x03) << 6) | (third & 0x3F);
}

std::string Utf8WithEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8CharacterLength(text, at);
    if (length == 0) {
      // Advances one byte only, so that a good character right after a broken lead is still found.
      AppendEscapedByte(out, static_cast<unsigned char>(text[at++]));
    } else {
      out.append(text, at, length);
      at += length;
    }
  }
  return out;
}

}  // namespace vorlex
