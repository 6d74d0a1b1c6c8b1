/*
 * Carries a package through the stages its plan asks for, in one fixed order, telling the observer
 * after each stage that succeeds. RunPackage brackets the run with the start and end reports,
 * while RunStages does the work and returns at the first failure up to the block directory.
 * Failures in the data parts or in completing the outputs are held back instead, because a plan
 * may still want the word list extracted as it is. The part number that RunDataParts leaves behind
 * decides whether that second extraction applies.
 */
#include "engine/package_run.h"

#include "engine/counted_destination.h"
#include "engine/xml_export.h"
#include "package/block_stream.h"
#include "package/data_part.h"

namespace vorlex {
namespace {

void Report(RunObserver* observer, RunStage stage) {
  if (observer != nullptr) observer->Reached(stage);
}

// Bit k stands for part k: a mask of 0xA wants parts 1 and 3.
bool Wants(const RunPlan& plan, uint32_t part) { return (plan.parts & (1u << part)) != 0; }

// Counted for the observer, when there is one.
StageResult ExtractCountedPart(BlockStream& blocks, uint32_t part, Destination& destination,
                               BlockDamage* damage, RunObserver* observer, uint64_t& done,
                               uint64_t total) {
  // With no observer the pieces go straight to the destination, without the counting layer.
  if (observer == nullptr) return ExtractDataPart(blocks, part, destination, damage);
  CountedDestination counted(destination, *observer, done, total);
  return ExtractDataPart(blocks, part, counted, damage);
}

// The blocks are released, and their threads end, before outputs complete.
// reached is the part that failed, or kPartCount.
StageResult RunDataParts(Platform& platform, const OpenedPackage& package, const RunPlan& plan,
                         PackageOutputs& outputs, RunObserver* observer, RunStop* stop,
                         uint32_t& reached) {
  BlockStream blocks(platform, package, plan.parts, stop, plan.threads);
  uint64_t done = 0, total = 0;
  // The total must be known before the first piece. With parts 0 and 2 wanted, of 100 and 50
  // bytes, the observer first hears 0 of 150.
  for (uint32_t k = 0; k < kPartCount; ++k) {
    if (Wants(plan, k)) total += package.parts()[k].size;
  }
  if (observer != nullptr) observer->Progressed(done, total);
  // The caller's variable is the loop counter, so an early return leaves it at the failed part.
  // Skipped parts advance it too, but their destinations are not asked for.
  for (reached = 0; reached < kPartCount; ++reached) {
    if (!Wants(plan, reached)) continue;
    if (StageResult r = ExtractCountedPart(blocks, reached, outputs.Part(reached),
                                           outputs.Damage(), observer, done, total);
        !r.ok()) {
      return r;
    }
    Report(observer, PartFinished(reached));
  }
  return StageResult::Success();
}

// The word list's texts are all that is written while it converts: read
// again, as it is, into what the outputs keep it in.
StageResult RunWordListAsExtracted(Platform& platform, const OpenedPackage& package,
                                   PackageOutputs& outputs, Destination& asExtracted,
                                   RunStop* stop, uint32_t threads) {
  // A new stream limited to the word list's bit; the one in RunDataParts is gone by now. No
  // observer comes along, so these bytes are not added to the progress again.
  BlockStream blocks(platform, package, 1u << kWordListPart, stop, threads);
  return ExtractDataPart(blocks, kWordListPart, asExtracted, outputs.Damage());
}

StageResult RunStages(Platform& platform, TextConverter* converter, OpenedPackage& package,
                      const PackageSource& source, const RunPlan& plan, PackageOutputs& outputs,
                      RunObserver* observer, RunStop* stop) {
  if (plan.open) {
    if (StageResult r = package.Open(source); !r.ok()) return r;
    Report(observer, RunStage::kPackageOpened);
  }
  if (plan.prepareOutputs) {
    if (StageResult r = outputs.Prepare(package.file().file); !r.ok()) return r;
    Report(observer, RunStage::kOutputsPrepared);
  }
  if (plan.xml) {
    if (StageResult r = ExportXmlSection(platform, *converter, package.file(), package.header(),
                                         outputs.Xml(), kXmlPieceBytes, outputs.Losses(), stop);
        !r.ok()) {
      return r;
    }
    Report(observer, RunStage::kXmlWritten);
  }
  if (plan.directory) {
    if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
    Report(observer, RunStage::kDirectoryRead);
  }
  // A plan for the XML alone, as the package summary uses, ends here.
  if (plan.parts == 0 && !plan.complete) return StageResult::Success();

  // Starting past the last part makes a failed Complete count as coming after the word list. A
  // failure in part 1 leaves 1, below the word list's 3, and rules out the second extraction.
  uint32_t reached = kPartCount;
  StageResult result = StageResult::Success();
  if (plan.parts != 0) {
    result = RunDataParts(platform, package, plan, outputs, observer, stop, reached);
  }
  if (result.ok() && plan.complete) result = outputs.Complete();
  if (result.ok()) {
    if (plan.complete) Report(observer, RunStage::kUnpacked);
    return result;
  }
  // Only a failure of the word list or of what follows it, not a signal or
  // a cancellation.
  if (!plan.wordListAsExtracted || reached < kWordListPart || platform.InterruptSignal() != 0 ||
      result.failure == Failure::kCancelled) {
    return result;
  }
  Destination* asExtracted = outputs.WordListAsExtracted();
  if (asExtracted == nullptr) return result;
  // If this extraction fails too, its failure replaces the first one.
  if (StageResult r = RunWordListAsExtracted(platform, package, outputs, *asExtracted, stop,
                                              plan.threads);
      !r.ok()) {
    return r;
  }
  // When Complete was what failed, the part's finish was already reported in RunDataParts and must
  // not be told twice.
  if (reached == kWordListPart) Report(observer, PartFinished(kWordListPart));
  // The first failure still stands: keeping the list as extracted does not make the run a success.
  return result;
}

}  // namespace

StageResult RunPackage(Platform& platform, TextConverter* converter, OpenedPackage& package,
                       const PackageSource& source, const RunPlan& plan,
                       PackageOutputs& outputs, RunObserver* observer, RunStop* stop) {
  Report(observer, RunStage::kStarted);
  StageResult result =
      RunStages(platform, converter, package, source, plan, outputs, observer, stop);
  // RunStages has many early returns; calling it from here lets them all pass this one end report.
  if (observer != nullptr) observer->Ended();
  return result;
}

}  // namespace vorlex
