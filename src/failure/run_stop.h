// What asks a run to stop before its next block or piece of XML: a signal,
// which the tool answers, and a library caller's cancellation check.
#pragma once

#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// A library caller's check, asked on the run's own thread at each block
// piece and each piece of XML: keep it cheap.
class RunStop {
 public:
  virtual ~RunStop() = default;
  virtual bool Cancelled() = 0;
};

// What ends the run here: a signal (kInterrupted), when signal asks for it,
// before stop's check (kCancelled) unless stop is null; kNone to go on.
inline Failure StopAsked(Platform& platform, RunStop* stop, bool signal = true) {
  if (signal && platform.InterruptSignal() != 0) return Failure::kInterrupted;
  if (stop != nullptr && stop->Cancelled()) return Failure::kCancelled;
  return Failure::kNone;
}

}  // namespace vorlex
