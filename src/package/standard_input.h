// A package read from standard input, which has no offsets of its own to
// read by unless it is a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "failure/stage_result.h"
#include "platform/platform.h"

namespace vorlex {

// Standard input as a file to read by offset: the file itself when it is a
// regular one read from its start, else its bytes copied into an unnamed
// temporary file as SpoolToTemporary copies them.
StageResult OpenStandardInputFile(Platform& platform, File& file);

// Hands the next bytes of a package being spooled: at most count into
// buffer, got 0 at the end.
using SpoolSource = std::function<StageResult(unsigned char* buffer, size_t count, size_t& got)>;

// Copies what source hands, a megabyte at most at a time, into an unnamed
// temporary file that becomes file; size is its length. The copy checks the
// package's head first (kUnknownFormat at once when it lacks the magic) and
// stops, without asking source for more, where the package ends as its head
// and block directory tell: the XML section, the directory and the blocks a
// run can read. It stops too at the source's end, leaving a package cut short
// to the stages that read it. A signal stops it between pieces.
StageResult SpoolToTemporary(Platform& platform, const SpoolSource& source, File& file,
                             uint64_t& size);

}  // namespace vorlex
