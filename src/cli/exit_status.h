// The statuses the process ends with, whichever mode ran.
#pragma once

#include "platform/platform.h"

namespace vorlex {

enum ExitStatus : int {
  kExitCompleted = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  // Standard output's reader went away: the status of a process that
  // SIGPIPE ended, which shells and pipelines take as a quiet stop.
  kExitClosedPipe = 128 + 13,
};

// The status of a run that did not complete: 128 plus the signal that
// stopped it, else kExitFailed.
inline int FailedStatus(Platform& platform) {
  const int signal = platform.InterruptSignal();
  return signal != 0 ? 128 + signal : kExitFailed;
}

}  // namespace vorlex
