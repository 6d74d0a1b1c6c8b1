// The one runner of a package's stages, as a RunPlan asks for them.
#pragma once

#include <string>

#include "engine/package_outputs.h"
#include "engine/run_observer.h"
#include "engine/run_plan.h"
#include "failure/stage_result.h"
#include "package/opened_package.h"
#include "platform/platform.h"

namespace vorlex {

// Runs plan's stages on package, opened from path first when the plan
// says (else already open, its directory read when the plan's parts need
// it), handing what is read to outputs; stops at the first failure.
// observer, unless null, is told that the run started, of each stage
// reached, of the data parts' bytes as they pass, and, last, that the run
// ended.
StageResult RunPackage(Platform& platform, OpenedPackage& package, const std::string& path,
                       const RunPlan& plan, PackageOutputs& outputs, RunObserver* observer);

}  // namespace vorlex
