#include "cli/extraction_run.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_outputs.h"
#include "cli/exit_status.h"
#include "cli/option_run.h"
#include "cli/options.h"
#include "engine/output_names.h"
#include "cli/progress_line.h"
#include "engine/unpack.h"
#include "platform/text_converter.h"
#include "console/console_print.h"
#include "console/report.h"
#include "console/texts.h"

namespace vorlex {
namespace {

int RunClassic(Platform& platform, const ParsedCommandLine& parsed, RunObserver* watcher) {
  ConsolePrint(platform, kBanner);
  const Options& options = parsed.options;
  if (parsed.outcome != ParsedCommandLine::Outcome::kRun) {
    ConsolePrint(platform, kUsage);
    return kExitUsage;
  }
  const std::string& package = options.operands[0];
  const std::optional<OutputNames> names = OutputNamesFor(options, package);
  if (!names) {
    ReportClassic(platform, StageResult::Failed(Failure::kNameTooLong));
    return kExitFailed;
  }
  // The locale's set is always had (Platform::OpenConverter); were it not,
  // the XML's conversion, the first, is what fails.
  std::unique_ptr<TextConverter> converter;
  if (const Status opened = platform.OpenConverter("", converter); !opened.ok()) {
    ReportClassic(platform, StageResult::Failed(Failure::kConvertXml, opened.code()));
    return kExitFailed;
  }
  FileOutputs outputs(platform, *converter, *names, {.raw = options.raw});
  ProgressLine line(platform);
  BothObservers observers(&line, watcher);
  // Its command line is fixed, so the count comes from the environment
  // alone; one that cannot be read is passed over, as this form prints no
  // message of its own.
  const uint32_t threads =
      ReadThreadCount(platform.EnvironmentVariable(kThreadsVariable)).value_or(0);
  const StageResult result =
      UnpackPackage(platform, *converter, package, outputs, &observers, threads);
  if (!result.ok()) {
    ReportClassic(platform, result);
    return FailedStatus(platform);
  }
  return kExitCompleted;
}

}  // namespace

int RunExtraction(Platform& platform, const ArgumentTable& arguments, int32_t argumentCount,
                  RunObserver* watcher) {
  // A command line that could not be split (count 0) has no arguments.
  std::vector<std::string> given;
  for (int32_t i = 1; i < argumentCount; ++i) given.emplace_back(arguments.entries[i]);
  ParsedCommandLine parsed = ParseCommandLine(given);
  if (parsed.options.classic && given.size() > kMaxClassicArguments) {
    // The classic form has always read its first 127 arguments alone; so
    // many are its usage text whichever they are.
    given.resize(kMaxClassicArguments);
    parsed = ParseCommandLine(given);
  }
  if (parsed.options.classic) return RunClassic(platform, parsed, watcher);
  return RunWithOptions(platform, parsed, watcher);
}

}  // namespace vorlex
