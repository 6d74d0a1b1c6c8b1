// The stages that turn one package into its outputs, wherever they go.
#pragma once

#include "engine/package_outputs.h"
#include "engine/run_observer.h"
#include "failure/run_stop.h"
#include "failure/stage_result.h"
#include "package/opened_package.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Opens the package source names and hands its XML description, converted
// by converter (the same the outputs convert the word list with), and its
// four data parts to outputs, stage by stage (RunPlan::Unpack); stops at
// the first failure. observer, unless null, is told of each stage reached,
// of the data parts' bytes as they pass, and, last, that the run ended.
// threads as RunPlan takes it.
StageResult UnpackPackage(Platform& platform, TextConverter& converter,
                          const PackageSource& source, PackageOutputs& outputs,
                          RunObserver* observer, uint32_t threads = 0);

// The same for a package already open (its directory may have been read
// too), from the outputs' preparation on; observer and stop as RunPackage
// takes them.
StageResult UnpackOpenedPackage(Platform& platform, TextConverter& converter,
                                OpenedPackage& package, PackageOutputs& outputs,
                                RunObserver* observer = nullptr, RunStop* stop = nullptr,
                                uint32_t threads = 0);

}  // namespace vorlex
