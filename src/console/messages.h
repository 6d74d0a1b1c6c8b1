// The classic form's view of the table of failures: each failure's message
// and the line that follows it.
#pragma once

#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// The line that follows a failure message: none, "ERROR=%d\n", or
// "\nERROR=%d\n" (the data parts' form, with a blank line before the code).
enum class ErrorLine { kNone, kCode, kBlankThenCode };

// The classic message of failure: a console format of its numbers ("%d",
// "%X"); null for kNone.
const char* MessageText(Failure failure);

// The line that follows result's message.
ErrorLine ErrorLineOf(const StageResult& result);

// The code that line shows.
SystemError ErrorCodeOf(const StageResult& result);

}  // namespace vorlex
