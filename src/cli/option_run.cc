#include "cli/option_run.h"

#include <memory>
#include <optional>

#include "cli/each_package.h"
#include "cli/extraction_json.h"
#include "cli/exit_status.h"
#include "engine/file_outputs.h"
#include "cli/list_mode.h"
#include "engine/output_names.h"
#include "cli/package_operand.h"
#include "cli/pipe_mode.h"
#include "cli/progress_display.h"
#include "cli/standard_output.h"
#include "cli/test_mode.h"
#include "engine/unpack.h"
#include "platform/text_converter.h"
#include "engine/version.h"
#include "console/help_text.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "console/shown_text.h"
#include "console/usage_texts.h"

namespace vorlex {
namespace {

int UsageError(Platform& platform, const std::string& error) {
  // The error quotes arguments, which may be any names.
  const std::string text = "vorlex: " + ShownName(platform, error) + "\n" + kUsageHint;
  (void)platform.WriteMessage(Stream::kError, text.data(), text.size());
  return kExitUsage;
}

// Help or the version; the exit status.
int WriteOut(Platform& platform, const std::string& text) {
  const Status written = platform.WriteMessage(Stream::kOutput, text.data(), text.size());
  return written.ok() ? kExitCompleted : StandardOutputFailed(platform, "", written.code());
}

// Each package in turn; with -d a failed one does not stop the others.
int Extract(Platform& platform, TextConverter& converter, const Options& options,
            RunObserver* watcher) {
  if (options.directory) {
    // Made with its missing parents, as unzip -d does; a link to a directory
    // is the user's own choice.
    if (StageResult r = PrepareDirectories(platform, *options.directory); !r.ok()) {
      ReportToStandardError(platform, {}, r);
      return kExitFailed;
    }
  }
  // Without -d the second operand is the output directory, not a package.
  const std::vector<std::string> packages =
      options.directory ? options.operands
                        : std::vector<std::string>(options.operands.begin(),
                                                   options.operands.begin() + 1);
  ProgressDisplay progress(platform, ShowsProgress(platform, options), packages.size());
  BothObservers observers(watcher, progress.Observer());
  WrittenDirectories written;
  return ForEachPackage(platform, packages, [&](const std::string& package, PackageLines& lines) {
    progress.Begin(package);
    const std::optional<OutputNames> names = OutputNamesFor(options, package);
    if (!names) {
      const StageResult failed = StageResult::Failed(Failure::kNameTooLong);
      if (options.json) {
        lines.Message(ExtractionJsonLine(platform, package, nullptr, failed, nullptr));
      } else {
        ReportToStandardError(platform, package, failed);
      }
      return false;
    }
    TextLosses losses{.strict = options.strict};
    FileOutputs outputs(platform, converter, *names,
                        {.raw = options.raw, .force = options.force,
                         .written = &written, .package = package,
                         .losses = &losses});
    const StageResult result =
        UnpackPackage(platform, converter, SourceOfOperand(package), outputs, &observers,
                      options.threads.value_or(0));
    if (options.json) {
      lines.Message(ExtractionJsonLine(platform, package, &outputs, result, &losses));
      return result.ok();
    }
    if (result.failure == Failure::kDirectoryWrittenThisRun) {
      ReportEarlierOutput(platform, package, result.path, outputs.EarlierPackage());
      return false;
    }
    if (!result.ok()) {
      ReportToStandardError(platform, package, result);
      return false;
    }
    if (options.directory && !options.quiet) {
      lines.Message(ShownName(platform, package) + ": extracted to " +
                    ShownName(platform, names->directory()) + "\n");
    }
    ReportLosses(platform, converter, package, losses);
    return true;
  });
}

}  // namespace

std::optional<OutputNames> OutputNamesFor(const Options& options, const std::string& package) {
  // The classic form keeps the names it always gave.
  const StemEnd end = options.classic ? StemEnd::kFirstDot : StemEnd::kLastDot;
  if (options.directory) return OutputNames::Inside(*options.directory, package, end);
  if (options.operands.size() == 2) return OutputNames::FromDirectory(options.operands[1]);
  return OutputNames::FromPackage(package, end);
}

int RunWithOptions(Platform& platform, const ParsedCommandLine& parsed, RunObserver* watcher) {
  if (parsed.outcome == ParsedCommandLine::Outcome::kUsageError) {
    return UsageError(platform, parsed.error);
  }
  switch (parsed.options.mode) {
    case Mode::kHelp: return WriteOut(platform, kHelpText);
    case Mode::kVersion: return WriteOut(platform, VersionText());
    default: break;
  }
  Options options = parsed.options;
  if (!options.threads) {
    // Set for every run of a shell, so a slip in it is told rather than
    // silently run with another count.
    const std::string variable = platform.EnvironmentVariable(kThreadsVariable);
    options.threads = variable.empty() ? 0 : ReadThreadCount(variable);
    if (!options.threads) {
      return UsageError(platform, InvalidThreadCount(variable, kThreadsVariable));
    }
  }
  // The one converter of the run, to -e's set or the locale's.
  std::unique_ptr<TextConverter> converter;
  if (!platform.OpenConverter(options.charset.value_or(""), converter).ok()) {
    return UsageError(platform, UnknownCharset(options.charset.value_or("")));
  }
  // Separators, markup and messages are ASCII written as themselves; text
  // in a set that writes it otherwise would be mixed with bytes of another.
  if (!converter->KeepsAscii()) {
    return UsageError(platform,
                      CharsetNotAscii(options.charset.value_or(converter->XmlCharsetName()),
                                      options.charset.has_value()));
  }
  if (options.mode == Mode::kPipe && options.pipe != PipeItem::kXml &&
      options.pipe != PipeItem::kWords && platform.IsTerminal(Stream::kOutput)) {
    for (const PipeItemName& name : kPipeItemNames) {
      if (name.item == options.pipe) return UsageError(platform, BinaryToTerminal(name.name));
    }
  }
  switch (options.mode) {
    case Mode::kList: return ListPackages(platform, *converter, options);
    case Mode::kTest: return TestPackages(platform, *converter, options, watcher);
    case Mode::kPipe: return PipePackage(platform, *converter, options);
    default: return Extract(platform, *converter, options, watcher);
  }
}

}  // namespace vorlex
