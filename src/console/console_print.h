// The tool's only channel to the user: formatted text on standard output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "platform/platform.h"

namespace vorlex {

inline constexpr int kConsoleBufferSize = 1024;

// Formats format into buffer: "%d" writes the next argument as a signed
// 32-bit decimal, "%X" as unsigned upper-case hexadecimal, "%%" one percent
// sign, any other byte itself. A missing argument counts as 0, spare ones are
// ignored, and text past the buffer's 1024 characters is dropped. Returns the
// number of characters stored (no terminating zero is added).
int32_t FormatConsoleText(char (&buffer)[kConsoleBufferSize],
                          const char* format,
                          std::initializer_list<uint32_t> arguments);

// Formats as above and writes the result to standard output in one write,
// ignoring whether it succeeds. Returns the number of characters formatted.
int32_t ConsolePrintList(Platform& platform, const char* format,
                         std::initializer_list<uint32_t> arguments);

template <typename... Arguments>
int32_t ConsolePrint(Platform& platform, const char* format,
                     Arguments... arguments) {
  static_assert((std::is_integral_v<Arguments> && ...),
                "console arguments are 32-bit integers");
  return ConsolePrintList(platform, format,
                          {static_cast<uint32_t>(arguments)...});
}

}  // namespace vorlex
