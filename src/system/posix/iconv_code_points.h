// How the POSIX implementation reads text back from iconv: as code points
// in the machine's order, in one step.
#pragma once

#include <bit>

namespace vorlex {

#ifdef __GLIBC__
static_assert(sizeof(wchar_t) == 4);
inline constexpr const char* kIconvCodePoints = "WCHAR_T";
#else
inline constexpr const char* kIconvCodePoints =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
#endif

// C0, DEL and C1: what no character but a control itself may become, and
// what a terminal must not be sent as itself.
constexpr bool IsControlCodePoint(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace vorlex
