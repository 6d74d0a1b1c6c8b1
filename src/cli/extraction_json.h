// The JSON line about one package that extraction (--json) prints.
#pragma once

#include <string>

#include "engine/file_outputs.h"
#include "failure/stage_result.h"
#include "failure/text_losses.h"
#include "platform/platform.h"

namespace vorlex {

// "package", "ok", "directory" (where the files went), "files" (each made
// and still there: "name" within the directory and "size" in bytes), then,
// for a failure, its members as JsonFailure makes them and "path" (the file
// or directory it is about) when it is about one. outputs is null when the
// package's output names could not be made; for a package extracted, the
// counts of characters its texts lost (AddLossFields), unless losses is
// null. Every member of the line is added here, and only here.
std::string ExtractionJsonLine(Platform& platform, const std::string& package,
                               const FileOutputs* outputs, const StageResult& result,
                               const TextLosses* losses);

}  // namespace vorlex
