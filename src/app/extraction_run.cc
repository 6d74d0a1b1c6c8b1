/*
 * Runs one extraction from arguments to exit code. RunExtraction settles the output names first,
 * then ExtractPackage takes the stages in a fixed order: open, header, output directory, XML,
 * block directory, data parts and, unless raw, the word list's conversion. Each stage that can
 * fail hands back its result and the first failure ends the run, so a later stage can rely on what
 * the earlier ones filled in. Failures travel up unprinted until RunExtraction reports them.
 */
#include "app/extraction_run.h"

#include <cstring>
#include <optional>

#include "console/console_print.h"
#include "console/report.h"
#include "console/texts.h"
#include "package/block_directory.h"
#include "package/block_stream.h"
#include "package/data_part.h"
#include "package/destinations.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "text/word_list_file.h"
#include "text/xml_export.h"

namespace vorlex {
namespace {

constexpr FileMessages kXmlFileMessages = {kXmlCreateMessage, kXmlWriteMessage,
                                           ErrorLine::kCode};
constexpr FileMessages kDataFileMessages = {kCreateDataMessage, kBlockWriteMessage,
                                            ErrorLine::kBlankThenCode};

// Refuses a path at which anything exists; creates only its last component.
StageResult MakeOutputDirectory(Platform& platform, const OutputNames& names) {
  // Finding something at the path is this code's own decision, so the refusal carries no system
  // code, unlike the failure below.
  if (platform.Exists(names.directory()) != PathKind::kNothing) {
    return StageResult::Refusal(kDirectoryExistsMessage);
  }
  const Status made = platform.MakeDirectory(names.directory());
  if (!made.ok()) {
    return StageResult::Failure(ErrorLine::kCode, kCreateDirectoryMessage, made.code());
  }
  return StageResult::Success();
}

// The four data parts, from blocks that are released (and whose threads
// end) before the word list is converted.
StageResult ExtractDataParts(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, const BlockDirectory& directory,
                             const OutputNames& names, const ProgressLine& progress) {
  BlockStream blocks(platform, package, header, directory);
  // One stream serves the parts in ascending order; a failure returns at once, so the parts after
  // it are not started.
  for (uint32_t part = 0; part < kPartCount; ++part) {
    FileDestination file(platform, names.Part(part), kDataFileMessages);
    if (StageResult r = ExtractDataPart(blocks, part, file); !r.ok()) return r;
    progress.Step(kProgressAfterPart[part]);
  }
  return StageResult::Success();
}

// Which output names the arguments give, if any.
enum class ArgumentCase { kUsage, kNameTooLong, kAccepted };

// count includes the program name. The raw switch is recognised only as the last argument and is
// taken off before the form is chosen: name, package and switch count 3, which becomes 2, so the
// names come from the package. A count of 0 ends as kUsage, and the count > 0 test keeps the index
// from going below the table.
ArgumentCase InterpretArguments(const ArgumentTable& arguments, int32_t count, bool& raw,
                                std::optional<OutputNames>& names) {
  raw = count > 0 && std::strcmp(arguments.entries[count - 1], kRawSwitch) == 0;
  if (raw) --count;
  if (count == 2) {
    names = OutputNames::FromPackage(arguments.entries[1]);
  } else if (count == 3) {
    names = OutputNames::FromDirectory(arguments.entries[2]);
  } else {
    return ArgumentCase::kUsage;
  }
  // Either factory leaving names empty is taken to mean a name that is too long.
  return names ? ArgumentCase::kAccepted : ArgumentCase::kNameTooLong;
}

}  // namespace

void ProgressLine::Step(const char* text) const {
  if (shown) ConsolePrint(platform, text);
}

StageResult ExtractPackage(Platform& platform, const std::string& packagePath,
                           const OutputNames& names, bool raw, const ProgressLine& progress) {
  progress.Step(kProgress0);
  // Released in reverse: the package is closed before the directory's tables
  // are freed.
  BlockDirectory directory;
  PackageHeader header;
  PackageFile package;
  if (const Status opened = OpenPackage(platform, packagePath, package); !opened.ok()) {
    return StageResult::Failure(ErrorLine::kCode, kOpenPackageMessage, opened.code());
  }
  if (StageResult r = ReadPackageHeader(platform, package, header); !r.ok()) return r;
  progress.Step(kProgress1);

  // Made only after the header has been read, so a file that fails there leaves no output
  // directory behind.
  if (StageResult r = MakeOutputDirectory(platform, names); !r.ok()) return r;
  progress.Step(kProgress2);

  FileDestination xml(platform, names.Xml(), kXmlFileMessages);
  if (StageResult r = ExportXmlSection(platform, package, header, xml); !r.ok()) return r;
  progress.Step(kProgress5);

  if (StageResult r = ReadBlockDirectory(platform, package, header, directory); !r.ok()) {
    return r;
  }
  progress.Step(kProgress7);
  // Works from the table just read, and must come before ExtractDataParts builds its BlockStream
  // on the same directory.
  ComputeBlockOffsets(header, directory);
  progress.Step(kProgress10);

  if (StageResult r = ExtractDataParts(platform, package, header, directory, names, progress);
      !r.ok()) {
    return r;
  }
  // By now the file destination for part 3 and the block stream are gone, both being local to
  // ExtractDataParts. The conversion's result is that of the whole extraction.
  if (!raw) return ConvertDat3File(platform, names.Part(3), names.Temporary());
  return StageResult::Success();
}

int RunExtraction(Platform& platform, const ArgumentTable& arguments,
                  int32_t argumentCount) {
  ConsolePrint(platform, kBanner);
  bool raw = false;
  std::optional<OutputNames> names;
  switch (InterpretArguments(arguments, argumentCount, raw, names)) {
    case ArgumentCase::kUsage:
      ConsolePrint(platform, kUsage);
      return kExitUsage;
    case ArgumentCase::kNameTooLong:
      ConsolePrint(platform, kNameTooLongMessage);
      return kExitFailed;
    case ArgumentCase::kAccepted:
      break;
  }
  // kAccepted is returned only when names holds a value and the count was 2 or 3 without the
  // switch, so both *names and entries[1] are there to use.
  const StageResult result =
      ExtractPackage(platform, arguments.entries[1], *names, raw, ProgressLine{platform});
  if (!result.ok()) {
    ReportClassic(platform, result);
    return kExitFailed;
  }
  ConsolePrint(platform, kProgressDone);
  return kExitCompleted;
}

}  // namespace vorlex
