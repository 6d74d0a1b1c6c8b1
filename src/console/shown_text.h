// Text from outside the program (a path, a name a package gives) as the
// user is shown it.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace vorlex {

// text with each control character replaced by '?', as ls shows names, so
// that none can move the cursor, clear the screen, retitle the window or
// start a line of its own: every C0 control (bytes 0x00 to 0x1F) and DEL,
// and in UTF-8 text every C1 control too (U+0080 to U+009F, the bytes C2 80
// to C2 9F). No other byte is touched: no ASCII-based character set uses a
// byte below 0x20 or DEL within a multibyte character (the trail bytes of
// Shift_JIS, GBK or Big5 are 0x40 or more), so characters of other sets stay
// whole.
std::string ShownText(std::string_view text, bool utf8);

// Text converted from the package (the dictionary's name), in the set the
// platform converts to.
std::string ShownText(Platform& platform, std::string_view text);

// A path or other name for a message: UTF-8 on Windows, where every message
// is; elsewhere bytes in the user's character set.
std::string ShownName(Platform& platform, std::string_view name);

}  // namespace vorlex
