#include "engine/unpack.h"

#include "engine/counted_destination.h"
#include "engine/xml_export.h"
#include "package/block_stream.h"
#include "package/data_part.h"
#include "package/opened_package.h"

namespace vorlex {
namespace {

void Report(RunObserver* observer, RunStage stage) {
  if (observer != nullptr) observer->Reached(stage);
}

// Counted for the observer, when there is one.
StageResult ExtractCountedPart(BlockStream& blocks, uint32_t part, Destination& destination,
                               BlockDamage* damage, RunObserver* observer, uint64_t& done,
                               uint64_t total) {
  if (observer == nullptr) return ExtractDataPart(blocks, part, destination, damage);
  CountedDestination counted(destination, *observer, done, total);
  return ExtractDataPart(blocks, part, counted, damage);
}

// The blocks are released, and their threads end, before outputs complete.
// reached is the part that failed, or kPartCount.
StageResult UnpackDataParts(Platform& platform, const OpenedPackage& package,
                            PackageOutputs& outputs, RunObserver* observer, uint32_t& reached) {
  BlockStream blocks(platform, package);
  uint64_t done = 0, total = 0;
  for (const PartRange& range : package.parts()) total += range.size;
  if (observer != nullptr) observer->Progressed(done, total);
  for (reached = 0; reached < kPartCount; ++reached) {
    if (StageResult r = ExtractCountedPart(blocks, reached, outputs.Part(reached),
                                           outputs.Damage(), observer, done, total);
        !r.ok()) {
      return r;
    }
    Report(observer, PartFinished(reached));
  }
  return StageResult::Success();
}

// The word list's texts are all that is written while it converts. When they
// fail, the part is extracted again as it is: its file is then whole, and a
// failure of the part itself, met later in the part than the conversion's,
// is the one reported.
StageResult ExtractWordListAsIs(Platform& platform, const OpenedPackage& package,
                                Destination& asExtracted, BlockDamage* damage) {
  BlockStream blocks(platform, package, 1u << kWordListPart);
  return ExtractDataPart(blocks, kWordListPart, asExtracted, damage);
}

// From the outputs on, for a package that is open.
StageResult UnpackFromOutputs(Platform& platform, TextConverter& converter, OpenedPackage& package,
                              PackageOutputs& outputs, RunObserver* observer) {
  if (StageResult r = outputs.Prepare(package.file().file); !r.ok()) return r;
  Report(observer, RunStage::kOutputsPrepared);

  if (StageResult r = ExportXmlSection(platform, converter, package.file(), package.header(),
                                       outputs.Xml(), kXmlPieceBytes, outputs.Losses());
      !r.ok()) {
    return r;
  }
  Report(observer, RunStage::kXmlWritten);

  if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
  Report(observer, RunStage::kDirectoryRead);

  uint32_t reached = 0;
  StageResult result = UnpackDataParts(platform, package, outputs, observer, reached);
  if (result.ok()) result = outputs.Complete();
  if (result.ok()) {
    Report(observer, RunStage::kUnpacked);
    return result;
  }
  // Only a failure of the word list or of what follows it, not a signal.
  if (reached < kWordListPart || platform.InterruptSignal() != 0) return result;
  if (Destination* asExtracted = outputs.WordListAsExtracted()) {
    if (StageResult r = ExtractWordListAsIs(platform, package, *asExtracted, outputs.Damage());
        !r.ok()) {
      return r;
    }
    if (reached == kWordListPart) Report(observer, PartFinished(kWordListPart));
  }
  return result;
}

StageResult UnpackStages(Platform& platform, TextConverter& converter,
                         const PackageSource& source, PackageOutputs& outputs,
                         RunObserver* observer) {
  Report(observer, RunStage::kStarted);
  OpenedPackage package(platform);
  if (StageResult r = package.Open(source); !r.ok()) return r;
  Report(observer, RunStage::kPackageOpened);
  return UnpackFromOutputs(platform, converter, package, outputs, observer);
}

}  // namespace

StageResult UnpackPackage(Platform& platform, TextConverter& converter,
                          const PackageSource& source, PackageOutputs& outputs,
                          RunObserver* observer) {
  StageResult result = UnpackStages(platform, converter, source, outputs, observer);
  if (observer != nullptr) observer->Ended();
  return result;
}

StageResult UnpackOpenedPackage(Platform& platform, TextConverter& converter,
                                OpenedPackage& package, PackageOutputs& outputs) {
  return UnpackFromOutputs(platform, converter, package, outputs, nullptr);
}

}  // namespace vorlex
