// The run of a command line with options: no banner and no progress line,
// results on standard output, failures (and the progress display) on
// standard error.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"
#include "engine/output_names.h"
#include "engine/run_observer.h"
#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// Runs what parsed asks for and returns the exit status: 0 when everything
// succeeded, 1 when anything failed, 2 for a usage error (then nothing is
// read or written). Extraction and -t show the progress display where the
// options ask for it (ShowsProgress); watcher, unless null, is told of the
// stages.
int RunWithOptions(Platform& platform, const ParsedCommandLine& parsed, RunObserver* watcher);

// The output names for package: inside -d's directory, the directory given
// after the package, or derived from the package's path (its file name up to
// the first "." in the classic form, less its last extension otherwise);
// nothing when too long.
std::optional<OutputNames> OutputNamesFor(const Options& options, const std::string& package);

}  // namespace vorlex
