// Failure reports: the message, then the line with the platform's error code.
#pragma once

#include "console/console_print.h"

namespace vorlex {

// Prints message with its arguments, then errorLine ("ERROR=%d\n" or
// "\nERROR=%d\n") with code.
template <typename... Arguments>
void ReportFailureWithCode(Platform& platform, const char* errorLine, uint32_t code,
                           const char* message, Arguments... arguments) {
  ConsolePrint(platform, message, arguments...);
  ConsolePrint(platform, errorLine, code);
}

// As above, with the last error code, read after the message is out.
template <typename... Arguments>
void ReportFailure(Platform& platform, const char* errorLine,
                   const char* message, Arguments... arguments) {
  ConsolePrint(platform, message, arguments...);
  ConsolePrint(platform, errorLine, platform.GetLastError());
}

}  // namespace vorlex
