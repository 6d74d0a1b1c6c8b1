// The one runner of a package's stages, as a RunPlan asks for them.
#pragma once

#include "engine/package_outputs.h"
#include "engine/run_observer.h"
#include "engine/run_plan.h"
#include "failure/run_stop.h"
#include "failure/stage_result.h"
#include "package/block_stream.h"
#include "package/opened_package.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Runs plan's stages on package, opened from source first when the plan
// says (else already open, its directory read when the plan's parts need
// it), handing what is read to outputs; stops at the first failure. The
// XML description goes through converter, which only a plan without it may
// leave null. observer, unless null, is told that the run started, of each
// stage reached, of the data parts' bytes as they pass, and, last, that
// the run ended. A signal stops the run at its next block or piece of XML;
// so does stop, unless null, at its next block piece or piece of XML.
StageResult RunPackage(Platform& platform, TextConverter* converter, OpenedPackage& package,
                       const PackageSource& source, const RunPlan& plan,
                       PackageOutputs& outputs, RunObserver* observer,
                       RunStop* stop = nullptr);

// One data part that its reader pulls (the library's word stream) instead of
// a run pushing it into a destination: its blocks alone, read as a run's
// part stage reads them.
class PulledPart {
 public:
  // The package's directory has been read. stop as RunPackage takes it,
  // threads as RunPlan does.
  PulledPart(Platform& platform, const OpenedPackage& package, uint32_t part,
             RunStop* stop = nullptr, uint32_t threads = 0)
      : blocks_(platform, package, 1u << part, stop, threads), part_(part) {}
  // Refuses a part that reaches past the unpacked stream, then gets the
  // buffers and starts the workers.
  StageResult Start() {
    if (StageResult r = blocks_.BeginPart(part_); !r.ok()) return r;
    return blocks_.Start();
  }
  // As BlockStream::Next: none once the part is complete.
  StageResult Next(PartBytes& bytes) { return blocks_.Next(bytes); }

 private:
  BlockStream blocks_;
  uint32_t part_;
};

}  // namespace vorlex
