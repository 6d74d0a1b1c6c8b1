/*
 * Chooses the exit status from the error code, testing for a closed pipe first so that it goes
 * unreported.
 */
#include "cli/standard_output.h"

#include "cli/exit_status.h"
#include "console/report.h"

namespace vorlex {

int StandardOutputFailed(Platform& platform, const std::string& subject, SystemError code) {
  if (IsClosedPipe(code)) return kExitClosedPipe;
  ReportToStandardError(platform, subject, StageResult::Failed(Failure::kWriteStandardOutput, code));
  return kExitFailed;
}

}  // namespace vorlex
