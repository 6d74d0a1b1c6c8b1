// The name under which an XML file declares a Windows code page, for the
// Windows build's active code page (GetACP). Only maps numbers to names, so
// that both builds can compile and test it.
#pragma once

#include <string>
#include <string_view>

namespace vorlex {

// The IANA name of a code page's character set; "windows-<n>" for a code page
// without one. The double-byte pages 932, 936, 949 and 950 carry the name of
// the set they extend, as XML parsers and browsers know them.
std::string CodePageLabel(unsigned codePage);

// The code page a user names: a number ("1251"), "cp1251", "windows-1251",
// "ibm866", "utf-8" or a label above ("Shift_JIS", "KOI8-R"), in any letter
// case; 0 for a name that is none of these.
unsigned CodePageNamed(std::string_view name);

}  // namespace vorlex
