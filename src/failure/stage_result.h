// What a stage hands back to the run, which alone prints it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlex {

// The line that follows a failure message: none, "ERROR=%d\n", or
// "\nERROR=%d\n" (the data parts' form, with a blank line before the code).
enum class ErrorLine { kNone, kCode, kBlankThenCode };

struct [[nodiscard]] StageResult {
  const char* message = nullptr;  // a console format; null on success
  uint32_t numbers[2] = {};       // its "%d"/"%X" arguments
  SystemError code = 0;           // 0 when no system call failed
  ErrorLine line = ErrorLine::kNone;

  static StageResult Success() { return {}; }
  // A refusal has no error code to show.
  static StageResult Refusal(const char* message) {
    return {message, {}, 0, ErrorLine::kNone};
  }
  static StageResult Failure(ErrorLine line, const char* message, SystemError code = 0,
                             uint32_t first = 0, uint32_t second = 0) {
    return {message, {first, second}, code, line};
  }
  // The common form, followed by "ERROR=%d\n".
  static StageResult Error(const char* message, SystemError code = 0, uint32_t first = 0,
                           uint32_t second = 0) {
    return Failure(ErrorLine::kCode, message, code, first, second);
  }
  bool ok() const { return message == nullptr; }
};

}  // namespace vorlex
