/*
 * Translates between code page numbers and charset names in both directions. The lookup by name
 * tries a number first, then a number behind a known prefix, then compares with the labels the
 * other direction produces, so a label changed there changes what is recognised here.
 */
#include "text/code_page_label.h"

#include <cctype>

namespace vorlex {

std::string CodePageLabel(unsigned codePage) {
  switch (codePage) {
    case 65001: return "UTF-8";
    case 20127: return "US-ASCII";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932:
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    default: break;
  }
  // 28592 gives "ISO-8859-2".
  if (codePage >= 28591 && codePage <= 28599) {
    return "ISO-8859-" + std::to_string(codePage - 28590);
  }
  return "windows-" + std::to_string(codePage);
}

}  // namespace vorlex

namespace vorlex {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast keeps bytes from 0x80 up from reaching tolower as negative values, which is
    // undefined.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// 0 stands for "not a number"; at most five digits, so value cannot overflow.
unsigned Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

}  // namespace

// Returns 0 for an unknown name; a number is returned without checking that such a page exists.
unsigned CodePageNamed(std::string_view name) {
  if (const unsigned number = Number(name); number != 0) return number;
  for (std::string_view prefix : {"cp", "windows-", "ibm"}) {
    if (name.size() > prefix.size() && SameLetters(name.substr(0, prefix.size()), prefix)) {
      if (const unsigned number = Number(name.substr(prefix.size())); number != 0) return number;
    }
  }
  if (SameLetters(name, "utf8")) return 65001;
  // "EUC-KR" yields 949, as 51949 is not listed. Labels like "windows-1252" were already resolved
  // by prefix.
  static const unsigned kNamed[] = {65001, 20127, 932,   936,   949,   950,   20866,
                                    21866, 51932, 54936, 28603, 28605, 28591, 28592,
                                    28593, 28594, 28595, 28596, 28597, 28598, 28599};
  for (unsigned codePage : kNamed) {
    if (SameLetters(name, CodePageLabel(codePage))) return codePage;
  }
  return 0;
}

}  // namespace vorlex
