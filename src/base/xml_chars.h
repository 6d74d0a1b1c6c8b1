// Characters as XML's grammar classes them, shared by the readers of the
// declaration and of the root start tag so that both agree.
#pragma once

namespace vorlex {

// XML's S: space, tab, carriage return, line feed.
constexpr bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace vorlex
