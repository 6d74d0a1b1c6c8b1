// The name under which an XML file declares the user's character set.
#pragma once

#include <string>

namespace vorlex {

// The preferred MIME name of an ICU charset name or alias (as
// nl_langinfo(CODESET) gives it: "CP1251" is "windows-1251", "SHIFT_JIS" is
// "Shift_JIS"), else its IANA name, else the name as given.
std::string CharsetLabel(const std::string& charsetName);

}  // namespace vorlex
