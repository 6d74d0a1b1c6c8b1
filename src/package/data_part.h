// Writing one data part of the unpacked stream to its data file.
#pragma once

#include <cstdint>

#include "package/block_stream.h"
#include "package/package_header.h"
#include "platform/platform.h"

namespace vorlex {

inline constexpr char kPartRangeMessage[] =
    "\nERROR: Data part lies outside unpacked data! [o=%X,s=%X]\n";
inline constexpr char kCreateDataMessage[] = "\nERROR: Cannot create data file!\n";
inline constexpr char kBlockWriteMessage[] = "\nERROR: Cannot write block file!\n";

// Names the data file of part (0 to 3) by putting "da0" to "da3" in place of
// the last three characters of name (at least three long), creates it and
// writes the part's bytes, which start at start in the unpacked stream, from
// the blocks that blocks hands out. On failure prints its message and the
// "\nERROR=%d\n" line. Closes its file either way.
bool ExtractDataPart(Platform& platform, BlockStream& blocks,
                     const PackageHeader& header, char* name, uint32_t part,
                     uint64_t start);

}  // namespace vorlex
