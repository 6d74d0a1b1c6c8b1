/*
 * Builds on first use, from ICU's NFC quick check, the table that lets the converter skip
 * composition lookups for most characters.
 */
#include "system/posix/compose_table_icu.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace vorlex {
namespace {

bool MayCompose(char32_t codePoint) {
  return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NFC_QUICK_CHECK) !=
         UNORM_YES;
}

utf8::ComposeTable MakeTable() {
  utf8::ComposeTable table;
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Surrogates stay clear, being no characters; U+0301, for example, sets bit 1 of bmp[24].
    if ((c & 0xF800) != 0xD800 && MayCompose(c)) table.bmp[c >> 5] |= uint32_t{1} << (c & 31);
  }
  table.supplementaryMayCompose = MayCompose;
  utf8::PrepareComposeTable(table);
  return table;
}

}  // namespace

const utf8::ComposeTable& IcuComposeTable() {
  static const utf8::ComposeTable table = MakeTable();
  return table;
}

}  // namespace vorlex
