// -l: what each package holds, read from its header and block directory.
#pragma once

#include "cli/options.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Prints, per package and without inflating anything, its format version and
// header layout, unpacked size, block size and count, stored size and ratio,
// the XML section's place and each data part's place in the unpacked stream,
// and the dictionary's name and languages where its XML root element gives
// them; as text, or one JSON object per line. Returns 0, 1 if any package
// could not be read, or 128 plus the signal that stopped the run.
int ListPackages(Platform& platform, TextConverter& converter, const Options& options);

}  // namespace vorlex
