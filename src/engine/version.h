// What --version shows.
#pragma once

#include <string>

namespace vorlex {

// "vorlex X.Y.Z", then a line naming the inflate library and its version
// and, where ICU converts text (not on Windows), a line with ICU's version;
// each line ends in "\n".
std::string VersionText();

// "X.Y.Z" alone.
const char* VersionNumber();

}  // namespace vorlex
