#include "cli/test_mode.h"

#include <vector>

#include "engine/check_outputs.h"
#include "cli/each_package.h"
#include "cli/option_run.h"
#include "cli/package_operand.h"
#include "cli/progress_display.h"
#include "engine/unpack.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "console/shown_text.h"
#include "package/block_damage.h"

namespace vorlex {
namespace {

// One package's check: what stopped it, if anything, and every damaged
// block met, the one that stopped it among them.
struct CheckResult {
  StageResult stop;
  BlockDamage damage;

  bool ok() const { return stop.ok() && damage.empty(); }
  // What the package failed with: what stopped the check, else the first
  // damaged block.
  const StageResult& failure() const {
    return stop.ok() && !damage.empty() ? damage.blocks().front() : stop;
  }
  // Whether blocks were left unvisited. The word list's texts failing stops
  // nothing: the list is then read again as it is, every block of it.
  bool stoppedEarly() const {
    switch (stop.failure) {
      case Failure::kNone:
      case Failure::kWordBlockTooLong:
      case Failure::kReadWordList:
      case Failure::kConvertWordList:
        return false;
      default:
        return true;
    }
  }
};

CheckResult Check(Platform& platform, TextConverter& converter, const std::string& package,
                  RunObserver& observers, TextLosses& losses, uint32_t threads) {
  CheckResult result;
  CheckOutputs outputs(platform, converter, &result.damage, &losses);
  result.stop = UnpackPackage(platform, converter, SourceOfOperand(package), outputs, &observers,
                              threads);
  if (result.stop.place.known()) result.damage.Add(result.stop);
  return result;
}

std::string AsJson(Platform& platform, const std::string& package, const CheckResult& result,
                   const TextLosses& losses) {
  JsonLine line = JsonReport(platform, package, result.failure());
  // A failed package's counts would tell only how far it got.
  if (result.ok()) AddLossFields(line, losses);
  std::vector<JsonLine> damaged;
  for (const StageResult& block : result.damage.blocks()) {
    JsonFailure(platform, block, damaged.emplace_back());
  }
  line.Objects("damaged", damaged);
  return line.Finish();
}

// A line for each damaged block, for what else stopped the check, then the
// count of damaged blocks.
void ReportDamage(Platform& platform, const std::string& package, const CheckResult& result) {
  for (const StageResult& block : result.damage.blocks()) {
    ReportToStandardError(platform, package, block);
  }
  if (!result.stop.ok() && !result.stop.place.known()) {
    ReportToStandardError(platform, package, result.stop);
  }
  if (result.damage.empty()) return;
  ReportDamageCount(platform, package, result.damage.blocks().size(),
                    result.damage.blocks().front().place.blockCount, result.stoppedEarly());
}

}  // namespace

int TestPackages(Platform& platform, TextConverter& converter, const Options& options,
                 RunObserver* watcher) {
  ProgressDisplay progress(platform, ShowsProgress(platform, options), options.operands.size());
  BothObservers observers(watcher, progress.Observer());
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    progress.Begin(package);
    TextLosses losses{.strict = options.strict};
    const CheckResult result = Check(platform, converter, package, observers, losses,
                                     options.threads.value_or(0));
    if (options.json) {
      lines.Message(AsJson(platform, package, result, losses));
    } else if (!result.ok()) {
      ReportDamage(platform, package, result);
    } else {
      if (!options.quiet) lines.Message(ShownName(platform, package) + ": OK\n");
      ReportLosses(platform, converter, package, losses);
    }
    return result.ok();
  });
}

}  // namespace vorlex
