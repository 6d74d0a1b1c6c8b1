// Failures as the library's callers get them.
#pragma once

#include <string>

#include "failure/stage_result.h"
#include "platform/platform.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// failure as an Error; its message is the one the tool prints, after path
// when the failure concerns a file or directory.
Error ErrorOf(Platform& platform, const StageResult& failure, const std::string& path = {});

}  // namespace vorlex
