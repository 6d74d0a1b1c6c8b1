// The name under which an XML file declares the user's character set.
#pragma once

#include <string>

namespace vorlex {

// The preferred MIME name of a charset name (as nl_langinfo(CODESET) gives
// it: "CP1251" is "windows-1251", "SHIFT_JIS" is "Shift_JIS") where ICU
// knows it, else its IANA name, else the name as given: libxml2 reads sets
// ICU lacks ("ARMSCII-8") with iconv, by the name iconv has.
std::string CharsetLabel(const std::string& charsetName);

}  // namespace vorlex
