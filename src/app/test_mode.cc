/*
 * Tests packages by sending each one through UnpackPackage with CheckOutputs as the receiver, then
 * reporting the outcome as JSON or plain text. The caller's watcher and the progress display are
 * joined into one observer that serves the whole run.
 */
#include "app/test_mode.h"

#include "app/check_outputs.h"
#include "app/each_package.h"
#include "app/extraction_run.h"
#include "app/option_run.h"
#include "app/progress_display.h"
#include "app/unpack.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "console/shown_text.h"

namespace vorlex {

int TestPackages(Platform& platform, const Options& options, RunObserver* watcher) {
  ProgressDisplay progress(platform, ShowsProgress(platform, options), options.operands.size());
  BothObservers observers(watcher, progress.Observer());
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    progress.Begin(package);
    // New for each package, so counts do not carry over, and declared before outputs, which is
    // given its address.
    TextLosses losses{.strict = options.strict};
    CheckOutputs outputs(platform, &losses);
    const StageResult result = UnpackPackage(platform, package, outputs, &observers);
    if (options.json) {
      JsonLine line = JsonReport(platform, package, result);
      // A failed package's counts would tell only how far it got.
      if (result.ok()) AddLossFields(line, losses);
      lines.Message(line.Finish());
    } else if (!result.ok()) {
      ReportToStandardError(platform, package, result);
    } else {
      // Quiet drops only the OK line; losses and failures are still passed on for reporting.
      if (!options.quiet) lines.Message(ShownName(platform, package) + ": OK\n");
      ReportLosses(platform, package, losses);
    }
    return result.ok();
  });
}

}  // namespace vorlex
