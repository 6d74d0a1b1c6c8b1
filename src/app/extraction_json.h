// The JSON line about one package that extraction (--json) prints.
#pragma once

#include <string>

#include "app/file_outputs.h"
#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// "package", "ok", "directory" (where the files went), "files" (each made
// and still there: "name" within the directory and "size" in bytes), then,
// for a failure, its members as JsonFailure makes them and "path" (the file
// or directory it is about) when it is about one. outputs is null when the
// package's output names could not be made. Every member of the line is
// added here, and only here.
std::string ExtractionJsonLine(Platform& platform, const std::string& package,
                               const FileOutputs* outputs, const StageResult& result);

}  // namespace vorlex
