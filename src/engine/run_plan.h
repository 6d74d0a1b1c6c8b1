// What one package's run wants: which stages, in their fixed order.
#pragma once

#include <cstdint>

#include "package/block_plan.h"

namespace vorlex {

// The stages come in this order, each only when asked for: open the package
// from its path, prepare the outputs, the XML description, the block
// directory, the data parts (bit k for part k), the outputs completed. A
// failure ends the run, except that a failure of the converted word list,
// or of what follows it, extracts the list again as it is when
// wordListAsExtracted asks: its file is then whole, and a failure of the
// part itself, met later in the part than the conversion's, is the one
// reported. A signal, or the run's stop check, ends the run at once.
struct RunPlan {
  bool open = false;  // else the package is open already
  bool prepareOutputs = false;
  bool xml = false;
  bool directory = false;  // needed by the parts, unless read already
  uint32_t parts = 0;
  bool wordListAsExtracted = false;
  bool complete = false;
  // How many threads inflate the parts' blocks, the calling thread among
  // them; 0 for one per processor the process may use.
  uint32_t threads = 0;

  // Every output, from the outputs' preparation on; convertsWordList as
  // the outputs say (PackageOutputs::ConvertsWordList).
  static RunPlan Unpack(bool convertsWordList, uint32_t threads = 0) {
    return {.prepareOutputs = true,
            .xml = true,
            .directory = true,
            .parts = kAllParts,
            .wordListAsExtracted = convertsWordList,
            .complete = true,
            .threads = threads};
  }
};

}  // namespace vorlex
