/*
 * Runs one package with a single output wanted and sends that output to standard output.
 * PipePackage owns the destination and the loss counts; PipeItemOf chooses which steps of the run
 * are asked for and what receives the bytes. The counts fill while text is converted, so they are
 * reported only once the run has succeeded.
 */
#include "cli/pipe_mode.h"

#include "cli/exit_status.h"
#include "cli/package_operand.h"
#include "cli/standard_output.h"
#include "engine/package_run.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "output/destinations.h"
#include "package/opened_package.h"
#include "text/word_list_converter.h"

namespace vorlex {
namespace {

// The XML alone, or the directory and one part: the words through the
// converter, with a line (or a zero byte) after each text.
StageResult PipeItemOf(Platform& platform, TextConverter& converter, const std::string& path,
                       PipeItem item, bool null, Destination& output, TextLosses& losses,
                       uint32_t threads) {
  OpenedPackage package(platform);
  const PackageSource source = SourceOfOperand(path);
  if (item == PipeItem::kXml) {
    OneOutput outputs(output, &losses);
    return RunPackage(platform, &converter, package, source, {.open = true, .xml = true},
                      outputs, nullptr);
  }
  // Relies on kPart0 to kPart3 standing in sequence in PipeItem: kPart2 gives 2. kWords would give
  // 4 by the same subtraction, so it is mapped by name.
  const uint32_t part =
      item == PipeItem::kWords
          ? kWordListPart
          : static_cast<uint32_t>(item) - static_cast<uint32_t>(PipeItem::kPart0);
  using Separator = WordListConverter::Separator;
  // Built for every part, but handed to the run only for kWords; otherwise the raw bytes go
  // straight to output.
  WordListConverter words(platform, converter, output,
                          {.separator = null ? Separator::kNul : Separator::kLineBreak,
                           .keepConverted = true,
                           .losses = &losses});
  OneOutput outputs(item == PipeItem::kWords ? static_cast<Destination&>(words) : output);
  // parts is a bit mask, so part 2 asks for 1u << 2 = 4. No converter is passed, as words already
  // holds it.
  return RunPackage(platform, nullptr, package, source,
                    {.open = true, .directory = true, .parts = 1u << part, .threads = threads},
                    outputs, nullptr);
}

}  // namespace

// Needs at least one operand, since operands[0] is read unchecked.
int PipePackage(Platform& platform, TextConverter& converter, const Options& options) {
  const std::string& package = options.operands[0];
  StandardOutputDestination output(platform, Failure::kWriteStandardOutput);
  TextLosses losses{.strict = options.strict};
  const StageResult result =
      PipeItemOf(platform, converter, package, options.pipe, options.null, output, losses,
                 options.threads.value_or(0));
  if (result.ok()) {
    // After the output, as a line of its own: nothing else goes to standard error.
    ReportLosses(platform, converter, package, losses);
    return kExitCompleted;
  }
  // Matches the failure given to output above; the two must stay the same, or a reader closing the
  // pipe would be reported as an ordinary error.
  if (result.failure == Failure::kWriteStandardOutput) {
    return StandardOutputFailed(platform, package, result.code);
  }
  ReportToStandardError(platform, package, result);
  return FailedStatus(platform);
}

}  // namespace vorlex
