// -t: every package checked as if unpacked, writing nothing.
#pragma once

#include "cli/options.h"
#include "engine/run_observer.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Inflates every block the parts use (length and checksum checked), reads
// and converts the XML description and every word record, and prints
// "PACKAGE: OK" for each good package (or one JSON object per line). Returns
// 0 when every package is good, else 1. The texts are converted by
// converter; watcher, unless null, is told of each package's stages.
int TestPackages(Platform& platform, TextConverter& converter, const Options& options,
                 RunObserver* watcher);

}  // namespace vorlex
