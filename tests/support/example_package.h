// The example package used throughout the format's description: blocks of
// 0x100 bytes, three of them compressed to exactly 0x9C, 0xA4 and 0x52 bytes
// (zlib streams padded with bytes that follow the stream's end). Part 3 is
// one word record of 44 UTF-16 code units.
#pragma once

#include "package_writer.h"

namespace vorlex::testing {

// The example's four parts: 0x20, 0x120, 0xE0 and 0x60 bytes from 0, 0x20,
// 0x140 and 0x220 on.
inline constexpr std::array<uint32_t, 4> kExamplePartSizes = {0x20, 0x120, 0xE0, 0x60};
inline constexpr std::array<uint32_t, 4> kExamplePartStarts = {0, 0x20, 0x140, 0x220};

struct ExamplePackage {
  Bytes stream;  // 0x280 bytes
  Bytes xml;     // 0x40 bytes
  std::string xmlUtf8;    // the XML section as exported in UTF-8
  std::string xmlCp1252;  // and in windows-1252, which the declaration names
  std::string wordsUtf8;  // part 3 as converted to UTF-8
  std::u16string xmlText;
  std::u16string wordsText;
  BuiltPackage built;
};

ExamplePackage MakeExamplePackage(uint32_t formatVersion = 0);

}  // namespace vorlex::testing
