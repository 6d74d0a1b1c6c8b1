// The word list of the last data part, rewritten as text.
#pragma once

#include "platform/platform.h"

namespace vorlex {

// Rewrites the dat3 file fileName as its word records' texts in the user's
// character set. On failure prints its message and the "ERROR=%d\n" line.
bool ConvertDat3File(Platform& platform, const char* fileName);

}  // namespace vorlex
