// A package read from standard input, which has no offsets of its own to
// read by unless it is a regular file.
#pragma once

#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// The operand that stands for standard input where a package's path goes.
inline constexpr char kStandardInputName[] = "-";

// Standard input as a file to read by offset: the file itself when it is a
// regular one read from its start, else its bytes copied into an unnamed
// temporary file, a megabyte at a time, until its end. A signal stops the
// copy between pieces.
StageResult OpenStandardInputFile(Platform& platform, File& file);

}  // namespace vorlex
