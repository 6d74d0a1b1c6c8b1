/*
 * Builds the plan for a full unpack and hands it to RunPackage, for a package still to be opened
 * or one already open.
 */
#include "engine/unpack.h"

#include "engine/package_run.h"
#include "engine/run_plan.h"

namespace vorlex {

StageResult UnpackPackage(Platform& platform, TextConverter& converter,
                          const PackageSource& source, PackageOutputs& outputs,
                          RunObserver* observer) {
  OpenedPackage package(platform);
  RunPlan plan = RunPlan::Unpack(outputs.ConvertsWordList());
  // Unpack leaves open false; without this the outputs would be prepared from a package never
  // opened.
  plan.open = true;
  return RunPackage(platform, &converter, package, source, plan, outputs, observer);
}

StageResult UnpackOpenedPackage(Platform& platform, TextConverter& converter,
                                OpenedPackage& package, PackageOutputs& outputs,
                                RunObserver* observer, RunStop* stop) {
  // The empty source goes unread, since open stays false.
  return RunPackage(platform, &converter, package, {},
                    RunPlan::Unpack(outputs.ConvertsWordList()), outputs, observer, stop);
}

}  // namespace vorlex
