// The tool's spine: one pass from the command line to the output files.
#pragma once

#include <cstdint>

#include "app/command_line.h"
#include "app/output_name.h"
#include "package/block_directory.h"
#include "package/package_header.h"
#include "platform/owned.h"
#include "text/xml_export.h"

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

// The run state handed to every stage. Members are released bottom-up when
// the run ends: the package first, then the directory tables, then the XML
// buffers.
struct ExtractionRun {
  explicit ExtractionRun(Platform& p) : platform(p) {}

  Platform& platform;
  int32_t argumentCount = 0;
  bool rawMode = false;
  OutputName outputBaseName = {};
  XmlSection xml;
  BlockDirectory directory;
  PackageHeader header;
  OpenFile packageFile;
};

// Runs the whole extraction for the split command line (count as returned by
// the splitter) and returns the process's exit status.
int RunExtraction(Platform& platform, const ArgumentTable& arguments,
                  int32_t argumentCount);

}  // namespace vorlex
