#include "app/extraction_run.h"

#include <cstring>

#include "console/console_print.h"
#include "console/report.h"
#include "console/texts.h"
#include "package/data_part.h"
#include "text/dat3_conversion.h"

namespace vorlex {
namespace {

// Reports a failure that a stage handed back and ends the run.
int Stop(ExtractionRun& run, StageResult result) {
  if (result.kind == StageResult::Kind::kRefusal) {
    ConsolePrint(run.platform, result.message);
  } else {
    ReportFailure(run.platform, kErrorCodeLine, result.message);
  }
  run.xml.file.Close();
  return kExitFailed;
}

enum class ArgumentCase { kUsage, kNameTooLong, kAccepted };

// Picks raw mode and the output directory from the arguments.
ArgumentCase InterpretArguments(ExtractionRun& run,
                                const ArgumentTable& arguments) {
  if (run.argumentCount > 0 &&
      std::strcmp(arguments.entries[run.argumentCount - 1], kRawSwitch) == 0) {
    run.rawMode = true;
    --run.argumentCount;
  }
  bool fits = false;
  if (run.argumentCount == 2) {
    fits = DeriveOutputDirectory(arguments.entries[1], run.outputBaseName);
  } else if (run.argumentCount == 3) {
    fits = TakeOutputDirectory(arguments.entries[2], run.outputBaseName);
  } else {
    return ArgumentCase::kUsage;
  }
  return fits ? ArgumentCase::kAccepted : ArgumentCase::kNameTooLong;
}

// Creates the output directory and enters it; afterwards the output base
// name holds the directory's own name, after which its files are named.
StageResult EnterOutputDirectory(ExtractionRun& run) {
  Platform& platform = run.platform;
  if (platform.GetFileAttributesA(run.outputBaseName) != kInvalidFileAttributes) {
    return StageResult::Refusal(kDirectoryExistsMessage);
  }
  if (!platform.CreateDirectoryA(run.outputBaseName) ||
      !platform.SetCurrentDirectoryA(run.outputBaseName)) {
    return StageResult::Error(kCreateDirectoryMessage);
  }
  KeepLastComponent(run.outputBaseName);
  return StageResult::Success();
}

// The four data parts, from blocks that are released (and whose threads end)
// before the word list is converted.
bool ExtractDataParts(ExtractionRun& run, const PackageFile& package) {
  BlockStream blocks(run.platform, package, run.header, run.directory);
  uint64_t start = 0;
  for (uint32_t part = 0; part < kPartCount; ++part) {
    if (!ExtractDataPart(run.platform, blocks, run.header, run.outputBaseName,
                         part, start)) {
      return false;
    }
    start += run.header.partSize[part];
    ConsolePrint(run.platform, kProgressAfterPart[part]);
  }
  return true;
}

int ExtractPackage(ExtractionRun& run, const char* packagePath) {
  Platform& platform = run.platform;
  ConsolePrint(platform, kProgress0);
  run.packageFile = OpenFile(platform, platform._lopen(packagePath, kOpenRead));
  if (run.packageFile.failed()) {
    return Stop(run, StageResult::Error(kOpenPackageMessage));
  }
  if (StageResult r = ReadPackageHeader(platform, run.packageFile.get(), run.header);
      !r.ok()) {
    return Stop(run, r);
  }
  ConsolePrint(platform, kProgress1);
  const PackageFile package = MeasurePackage(platform, run.packageFile.get());

  if (StageResult r = EnterOutputDirectory(run); !r.ok()) return Stop(run, r);
  ConsolePrint(platform, kProgress2);

  std::strcat(run.outputBaseName, ".xml");
  if (StageResult r = ExportXmlSection(platform, package, run.header,
                                       run.outputBaseName, run.xml);
      !r.ok()) {
    return Stop(run, r);
  }
  ConsolePrint(platform, kProgress5);

  if (StageResult r =
          ReadBlockDirectory(platform, package, run.header, run.directory);
      !r.ok()) {
    return Stop(run, r);
  }
  ConsolePrint(platform, kProgress7);
  ComputeBlockOffsets(run.header, run.directory);
  ConsolePrint(platform, kProgress10);

  if (!ExtractDataParts(run, package)) return kExitFailed;

  if (!run.rawMode && !ConvertDat3File(platform, run.outputBaseName)) {
    return kExitFailed;
  }
  ConsolePrint(platform, kProgressDone);
  return kExitCompleted;
}

}  // namespace

int RunExtraction(Platform& platform, const ArgumentTable& arguments,
                  int32_t argumentCount) {
  ExtractionRun run(platform);
  run.argumentCount = argumentCount;
  ConsolePrint(platform, kBanner);

  switch (InterpretArguments(run, arguments)) {
    case ArgumentCase::kUsage:
      ConsolePrint(platform, kUsage);
      return kExitUsage;
    case ArgumentCase::kNameTooLong:
      ConsolePrint(platform, kNameTooLongMessage);
      return kExitFailed;
    case ArgumentCase::kAccepted:
      break;
  }
  return ExtractPackage(run, arguments.entries[1]);
}

}  // namespace vorlex
