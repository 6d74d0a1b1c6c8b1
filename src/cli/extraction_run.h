// The tool's entry: the command line read, then the classic run or the run
// its options ask for.
#pragma once

#include <cstdint>

#include "cli/command_line.h"
#include "engine/run_observer.h"
#include "platform/platform.h"

namespace vorlex {

// Runs the split command line (count as the splitter returned it) and
// returns the process's exit status. Every argument is read. Without any
// option this is the classic run, of the first 127 arguments: the banner, then the usage text or one extraction with its progress
// line and, on failure, its message and ERROR line on standard output.
// watcher, unless null, is told of each package's stages as well, whatever
// the run shows of them.
int RunExtraction(Platform& platform, const ArgumentTable& arguments, int32_t argumentCount,
                  RunObserver* watcher = nullptr);

}  // namespace vorlex
