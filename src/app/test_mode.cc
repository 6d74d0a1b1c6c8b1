#include "app/test_mode.h"

#include "app/each_package.h"
#include "app/extraction_run.h"
#include "app/option_run.h"
#include "app/progress_display.h"
#include "app/unpack.h"
#include "console/report.h"
#include "console/shown_text.h"
#include "output/destinations.h"
#include "package/package_header.h"
#include "text/word_list_converter.h"

namespace vorlex {
namespace {

// Every output made and dropped; the word list goes through the converter.
class CheckOutputs final : public PackageOutputs {
 public:
  explicit CheckOutputs(Platform& platform)
      : words_(platform, nowhere_, {}) {}
  StageResult Prepare(const File&) override { return StageResult::Success(); }
  Destination& Xml() override { return nowhere_; }
  Destination& Part(uint32_t part) override {
    if (part == kWordListPart) return words_;
    return nowhere_;
  }
  StageResult Complete() override { return StageResult::Success(); }
  // Read once more, so that a damaged block after a bad record is what shows.
  Destination* WordListAsExtracted() override { return &nowhere_; }

 private:
  DiscardDestination nowhere_;
  WordListConverter words_;
};

}  // namespace

int TestPackages(Platform& platform, const Options& options, RunObserver* watcher) {
  ProgressDisplay progress(platform, ShowsProgress(platform, options), options.operands.size());
  BothObservers observers(watcher, progress.Observer());
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    progress.Begin(package);
    CheckOutputs outputs(platform);
    const StageResult result = UnpackPackage(platform, package, outputs, &observers);
    if (options.json) {
      lines.Message(JsonReport(platform, package, result).Finish());
    } else if (!result.ok()) {
      ReportToStandardError(platform, package, result);
    } else if (!options.quiet) {
      lines.Message(ShownName(platform, package) + ": OK\n");
    }
    return result.ok();
  });
}

}  // namespace vorlex
