/*
 * Both entry points build the full unpacking plan, asking the outputs beforehand whether they
 * convert the word list, and leave the work to RunPackage. They differ in who owns the opened
 * package and in whether the run opens it.
 */
#include "engine/unpack.h"

#include "engine/package_run.h"
#include "engine/run_plan.h"

namespace vorlex {

StageResult UnpackPackage(Platform& platform, TextConverter& converter,
                          const PackageSource& source, PackageOutputs& outputs,
                          RunObserver* observer, uint32_t threads) {
  OpenedPackage package(platform);
  RunPlan plan = RunPlan::Unpack(outputs.ConvertsWordList(), threads);
  // The full plan assumes an open package, so the opening stage is added here.
  plan.open = true;
  return RunPackage(platform, &converter, package, source, plan, outputs, observer);
}

StageResult UnpackOpenedPackage(Platform& platform, TextConverter& converter,
                                OpenedPackage& package, PackageOutputs& outputs,
                                RunObserver* observer, RunStop* stop, uint32_t threads) {
  // The empty source is not read, since this plan leaves open false.
  return RunPackage(platform, &converter, package, {},
                    RunPlan::Unpack(outputs.ConvertsWordList(), threads), outputs, observer,
                    stop);
}

}  // namespace vorlex
