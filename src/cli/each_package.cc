/*
 * Runs a callback over the packages in order and turns signals, failed turns and failed writes
 * into one exit status. Each turn gets a fresh PackageLines, whose status is read once the turn
 * returns.
 */
#include "cli/each_package.h"

#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "console/report.h"

namespace vorlex {

void PackageLines::Message(const std::string& text) {
  // After one failed write the later ones are skipped, so the status kept is that of the first.
  if (status_.ok()) status_ = platform_.WriteMessage(Stream::kOutput, text.data(), text.size());
}

void PackageLines::Bytes(const std::string& text) {
  if (status_.ok()) status_ = platform_.WriteStandardOutput(text.data(), text.size());
}

int ForEachPackage(Platform& platform, const std::vector<std::string>& packages,
                   const PackageTurn& turn) {
  int status = kExitCompleted;
  for (const std::string& package : packages) {
    if (platform.InterruptSignal() != 0) {
      ReportToStandardError(platform, package, StageResult::Failed(Failure::kInterrupted));
      return FailedStatus(platform);
    }
    PackageLines lines(platform);
    if (!turn(package, lines)) {
      status = FailedStatus(platform);
      // A failure that a signal caused has said so already.
      if (platform.InterruptSignal() != 0) return status;
    }
    if (!lines.status().ok()) return StandardOutputFailed(platform, package, lines.status().code());
  }
  return status;
}

}  // namespace vorlex
