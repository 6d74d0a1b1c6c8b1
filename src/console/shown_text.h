// Text from outside the program (a path, a name a package gives) as the
// user is shown it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vorlex {

// Text as shown, with the characters its bytes make: each control that was
// there is a '?' of one cell.
struct ShownCharacters {
  std::string text;
  std::vector<TerminalCharacter> characters;
};

// text, bytes in the set the terminal reads, with each control character
// replaced by '?', as ls shows names, so that none can move the cursor,
// clear the screen, retitle the window or start a line of its own: every C0
// control and DEL, and every C1 control of that set (in UTF-8 U+0080 to
// U+009F, in ISO-8859-1 the bytes 0x80 to 0x9F). The set is the terminal's
// (the locale's), not the one -e converts to: it is the terminal that reads
// the bytes. Characters of any set otherwise stay whole, trail bytes in the
// ASCII range (Shift_JIS) included.
ShownCharacters ShownWithCells(Platform& platform, std::string_view text);
std::string ShownText(Platform& platform, std::string_view text);

// A path or other name for a message, shown as ShownText shows text: UTF-8
// on Windows, where every message is; elsewhere bytes in the user's set.
std::string ShownName(Platform& platform, std::string_view name);

}  // namespace vorlex
