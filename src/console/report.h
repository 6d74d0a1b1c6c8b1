// Failure reports, as the run prints them.
#pragma once

#include "console/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// The classic form on standard output: the message, then its ERROR line.
void ReportClassic(Platform& platform, const StageResult& failure);

}  // namespace vorlex
