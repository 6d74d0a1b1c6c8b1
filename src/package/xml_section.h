// The package's XML description as it is stored: UTF-16LE, read in pieces.
#pragma once

#include <cstddef>

#include "failure/run_stop.h"
#include "failure/stage_result.h"
#include "output/destination.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/platform.h"

namespace vorlex {

// Hands the XML section's bytes to destination, pieceBytes at a time, so
// that memory stays the same whatever the section's size. Does nothing at
// all when the package has no XML section; refuses a section beyond the
// file before any memory is requested. The destination is opened before the
// first piece is read and told when a later piece cannot be read or, before
// it, a signal or stop (unless null) asked the run to stop.
StageResult ReadXmlSection(Platform& platform, const PackageFile& package,
                           const PackageHeader& header, Destination& destination,
                           size_t pieceBytes, RunStop* stop = nullptr);

}  // namespace vorlex
