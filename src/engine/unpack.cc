#include "engine/unpack.h"

#include "engine/package_run.h"
#include "engine/run_plan.h"

namespace vorlex {

StageResult UnpackPackage(Platform& platform, const std::string& packagePath,
                          PackageOutputs& outputs, RunObserver* observer) {
  OpenedPackage package(platform);
  RunPlan plan = RunPlan::Unpack(outputs.ConvertsWordList());
  plan.open = true;
  return RunPackage(platform, package, packagePath, plan, outputs, observer);
}

StageResult UnpackOpenedPackage(Platform& platform, OpenedPackage& package,
                                PackageOutputs& outputs) {
  return RunPackage(platform, package, {}, RunPlan::Unpack(outputs.ConvertsWordList()), outputs,
                    nullptr);
}

}  // namespace vorlex
