// -p: one output of a package written to standard output.
#pragma once

#include "cli/options.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Writes the XML description (converted and labelled), one data part as
// extracted, or the word list's texts one per line; reads only the blocks
// that output needs. Returns 0, or 1 after a failure.
int PipePackage(Platform& platform, TextConverter& converter, const Options& options);

}  // namespace vorlex
