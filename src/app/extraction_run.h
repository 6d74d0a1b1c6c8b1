// The tool's spine: one pass from the command line to the output files.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/output_names.h"
#include "console/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

enum ExitStatus : int {
  kExitCompleted = 0,
  kExitFailed = 1,
  kExitUsage = 2,
};

inline constexpr char kRawSwitch[] = "/raw";
inline constexpr char kOpenPackageMessage[] = "\nERROR: Cannot open source file!\n";
inline constexpr char kDirectoryExistsMessage[] =
    "\nERROR: Directory already exists!\n";
inline constexpr char kCreateDirectoryMessage[] =
    "\nERROR: Cannot create directory!\n";
inline constexpr char kNameTooLongMessage[] =
    "\nERROR: Output name is too long!\n";

// The progress line of the classic output, or nothing.
struct ProgressLine {
  Platform& platform;
  bool shown = true;
  void Step(const char* text) const;
};

// Unpacks the package at packagePath into the new directory names gives:
// the XML file, the four data files and, unless raw, the converted word
// list. Stops at the first failure, leaving what was written.
StageResult ExtractPackage(Platform& platform, const std::string& packagePath,
                           const OutputNames& names, bool raw, const ProgressLine& progress);

// Runs the whole extraction for the split command line (count as returned by
// the splitter) and returns the process's exit status.
int RunExtraction(Platform& platform, const ArgumentTable& arguments,
                  int32_t argumentCount);

}  // namespace vorlex
