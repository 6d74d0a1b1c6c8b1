// How a run ends when standard output cannot take what it writes.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vorlex {

// A reader that went away (`vorlex -p words x.dic | head`) ends the run
// quietly with kExitClosedPipe, as gzip and unzip end; any other failure is
// reported on standard error about subject (none when empty) and ends it
// with kExitFailed.
int StandardOutputFailed(Platform& platform, const std::string& subject, SystemError code);

}  // namespace vorlex
