#include "cli/pipe_mode.h"

#include "cli/exit_status.h"
#include "cli/package_operand.h"
#include "cli/standard_output.h"
#include "engine/xml_export.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "output/destinations.h"
#include "package/block_stream.h"
#include "package/data_part.h"
#include "package/opened_package.h"
#include "text/word_list_converter.h"

namespace vorlex {
namespace {

StageResult PipeItemOf(Platform& platform, TextConverter& converter, const std::string& path,
                       PipeItem item, bool null, Destination& output, TextLosses& losses) {
  OpenedPackage package(platform);
  if (StageResult r = package.Open(SourceOfOperand(path)); !r.ok()) return r;
  if (item == PipeItem::kXml) {
    return ExportXmlSection(platform, converter, package.file(), package.header(), output,
                            kXmlPieceBytes, &losses);
  }

  if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
  const uint32_t part =
      item == PipeItem::kWords
          ? kWordListPart
          : static_cast<uint32_t>(item) - static_cast<uint32_t>(PipeItem::kPart0);
  BlockStream blocks(platform, package, 1u << part);
  if (item != PipeItem::kWords) return ExtractDataPart(blocks, part, output);
  using Separator = WordListConverter::Separator;
  WordListConverter words(platform, converter, output,
                          {.separator = null ? Separator::kNul : Separator::kLineBreak,
                           .keepConverted = true,
                           .losses = &losses});
  return ExtractDataPart(blocks, part, words);
}

}  // namespace

int PipePackage(Platform& platform, TextConverter& converter, const Options& options) {
  const std::string& package = options.operands[0];
  StandardOutputDestination output(platform, Failure::kWriteStandardOutput);
  TextLosses losses{.strict = options.strict};
  const StageResult result =
      PipeItemOf(platform, converter, package, options.pipe, options.null, output, losses);
  if (result.ok()) {
    // After the output, as a line of its own: nothing else goes to standard error.
    ReportLosses(platform, converter, package, losses);
    return kExitCompleted;
  }
  if (result.failure == Failure::kWriteStandardOutput) {
    return StandardOutputFailed(platform, package, result.code);
  }
  ReportToStandardError(platform, package, result);
  return FailedStatus(platform);
}

}  // namespace vorlex
