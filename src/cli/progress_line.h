// The classic run's progress line, drawn from the stages it reaches.
#pragma once

#include "engine/run_observer.h"
#include "platform/platform.h"

namespace vorlex {

// Writes each stage's step of the line to standard output as it is reached;
// the last step ends the line with "Completed!".
class ProgressLine final : public RunObserver {
 public:
  explicit ProgressLine(Platform& platform) : platform_(platform) {}
  void Reached(RunStage stage) override;

 private:
  Platform& platform_;
};

}  // namespace vorlex
