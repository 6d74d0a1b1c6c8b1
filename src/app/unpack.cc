#include "app/unpack.h"

#include "console/console_print.h"
#include "console/texts.h"
#include "package/block_stream.h"
#include "package/data_part.h"
#include "package/opened_package.h"
#include "app/xml_export.h"

namespace vorlex {
namespace {

// The blocks are released, and their threads end, before outputs complete.
// reached is the part that failed, or kPartCount.
StageResult UnpackDataParts(Platform& platform, const OpenedPackage& package,
                            PackageOutputs& outputs, const ProgressLine& progress,
                            uint32_t& reached) {
  BlockStream blocks(platform, package);
  for (reached = 0; reached < kPartCount; ++reached) {
    if (StageResult r = ExtractDataPart(blocks, reached, outputs.Part(reached)); !r.ok()) {
      return r;
    }
    progress.Step(kProgressAfterPart[reached]);
  }
  return StageResult::Success();
}

// The word list's texts are all that is written while it converts. When they
// fail, the part is extracted again as it is: its file is then whole, and a
// failure of the part itself, met later in the part than the conversion's,
// is the one reported.
StageResult ExtractWordListAsIs(Platform& platform, const OpenedPackage& package,
                                Destination& asExtracted) {
  BlockStream blocks(platform, package, 1u << kWordListPart);
  return ExtractDataPart(blocks, kWordListPart, asExtracted);
}

}  // namespace

void ProgressLine::Step(const char* text) const {
  if (shown) ConsolePrint(platform, text);
}

StageResult UnpackPackage(Platform& platform, const std::string& packagePath,
                          PackageOutputs& outputs, const ProgressLine& progress) {
  progress.Step(kProgress0);
  OpenedPackage package(platform);
  if (StageResult r = package.Open(packagePath); !r.ok()) return r;
  progress.Step(kProgress1);

  if (StageResult r = outputs.Prepare(package.file().file); !r.ok()) return r;
  progress.Step(kProgress2);

  if (StageResult r = ExportXmlSection(platform, package.file(), package.header(), outputs.Xml());
      !r.ok()) {
    return r;
  }
  progress.Step(kProgress5);

  if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
  progress.Step(kProgress7);
  progress.Step(kProgress10);

  uint32_t reached = 0;
  StageResult result = UnpackDataParts(platform, package, outputs, progress, reached);
  if (result.ok()) result = outputs.Complete();
  // Only a failure of the word list or of what follows it, not a signal.
  if (result.ok() || reached < kWordListPart || platform.InterruptSignal() != 0) return result;
  if (Destination* asExtracted = outputs.WordListAsExtracted()) {
    if (StageResult r = ExtractWordListAsIs(platform, package, *asExtracted); !r.ok()) return r;
    if (reached == kWordListPart) progress.Step(kProgressAfterPart[kWordListPart]);
  }
  return result;
}

}  // namespace vorlex
