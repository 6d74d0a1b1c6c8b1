// Each failure's words and the line that follows them: the one place where a
// failure is given its text.
#pragma once

#include "failure/stage_result.h"

namespace vorlex {

// The line that follows a failure message: none, "ERROR=%d\n", or
// "\nERROR=%d\n" (the data parts' form, with a blank line before the code).
enum class ErrorLine { kNone, kCode, kBlankThenCode };

// The message of failure: a console format of its numbers ("%d", "%X");
// null for kNone.
const char* MessageText(Failure failure);

// The options form's own words for result, where they differ from the
// message's beyond its layout; null elsewhere.
const char* OptionFormText(const StageResult& result);

// The options form's words for a block that cannot be had, after its place
// ("cannot decompress"); null for any other failure.
const char* BlockDamageText(Failure failure);

// The line that follows result's message.
ErrorLine ErrorLineOf(const StageResult& result);

}  // namespace vorlex
