// Failures as the library's callers get them.
#pragma once

#include <string>

#include "failure/stage_result.h"
#include "platform/platform.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// failure as an Error; its message is the one the tool prints, after the
// failure's path when it names one.
Error ErrorOf(Platform& platform, const StageResult& failure);

}  // namespace vorlex
