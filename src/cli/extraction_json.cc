/*
 * Builds the JSON line for one package's extraction, adding members in a fixed order; outputs,
 * result and losses decide which of them appear.
 */
#include "cli/extraction_json.h"

#include <vector>

#include "console/loss_report.h"
#include "console/report.h"

namespace vorlex {

std::string ExtractionJsonLine(Platform& platform, const std::string& package,
                               const FileOutputs* outputs, const StageResult& result,
                               const TextLosses* losses) {
  JsonLine line;
  // Paths and file names are in the system's encoding, so each is converted before it goes into
  // the line.
  line.Text("package", platform.SystemTextToUtf8(package));
  line.Value("ok", result.ok());
  std::vector<JsonLine> files;
  if (outputs != nullptr) {
    line.Text("directory", platform.SystemTextToUtf8(outputs->directory()));
    for (const MadeFile& made : outputs->MadeFiles()) {
      JsonLine& file = files.emplace_back();
      file.Text("name", platform.SystemTextToUtf8(made.name));
      file.Value("size", made.size);
    }
  }
  // Called when outputs is null too, then with an empty vector.
  line.Objects("files", files);
  // A failed package's counts would tell only how far it got.
  if (result.ok() && losses != nullptr) AddLossFields(line, *losses);
  if (!result.ok()) {
    JsonFailure(platform, result, line);
    if (!result.path.empty()) line.Text("path", platform.SystemTextToUtf8(result.path));
  }
  return line.Finish();
}

}  // namespace vorlex
