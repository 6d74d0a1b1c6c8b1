// A converter from UTF-16LE text to one character set: the user's, the one
// -e names, or UTF-8 for JSON and the library. Platform::OpenConverter makes
// one; each run, and each library call, holds its own, so that runs side by
// side never share a converter's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorlex {

class TextConverter {
 public:
  virtual ~TextConverter() = default;

  // Converts unitCount UTF-16LE code units (any alignment) into out. A base
  // character and a following nonspacing mark become the precomposed
  // character where the set has one; a character the set lacks is
  // substituted, never a failure. written is 0 on failure, which includes
  // output that does not fit. replaced is how many characters the set
  // lacked, whether a close letter ("A" for U+0100, a best fit on Windows)
  // or "?" took their place; a lone surrogate, which no set holds and UTF-8
  // would not keep either, is not counted, so UTF-8 replaces none.
  virtual Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                             size_t& written, size_t& replaced) = 0;
  // The most bytes one UTF-16 code unit can become in the set (1 for
  // KOI8-R, 2 for Shift_JIS, 3 for UTF-8 and EUC-JP, 4 for GB18030).
  virtual uint32_t MaxBytesPerUnit() = 0;
  // Whether the set keeps no state from one character to the next, so that
  // text cut between two characters that do not compose converts piece by
  // piece to the bytes it converts to whole. Sets with shift states
  // (ISO-2022-JP, UTF-7) or a mark at the start of each text (UTF-16) do not.
  virtual bool ConvertsInPieces() = 0;
  // The set's name as an XML declaration gives it ("UTF-8", "windows-1251").
  virtual std::string XmlCharsetName() = 0;
  // Whether the set is UTF-8, asked of the set itself rather than of its
  // label, for the text shaping that only UTF-8 output needs.
  virtual bool ConvertsToUtf8() = 0;
  // Whether the set writes the printable ASCII characters and "\n" as
  // themselves, one byte each, as the line and zero-byte separators, the XML
  // markup and the messages around the texts take for granted, and writes
  // no other printable character with an escape or shift byte (a C0 byte),
  // which a terminal would obey. UTF-16, UTF-32, UTF-7, the EBCDIC sets and
  // the ISO-2022 sets do not. Asked of the converter itself.
  virtual bool KeepsAscii() = 0;
};

}  // namespace vorlex
