// Tells the in-memory platform each stage a run reaches.
#pragma once

#include "engine/run_observer.h"
#include "memory_platform.h"

namespace vorlex::testing {

class StageForwarder final : public RunObserver {
 public:
  explicit StageForwarder(MemoryPlatform& platform) : platform_(platform) {}
  void Reached(RunStage stage) override { platform_.NoteStage(stage); }

 private:
  MemoryPlatform& platform_;
};

}  // namespace vorlex::testing
