// Writing one data part of the unpacked stream to its data file.
#pragma once

#include <cstdint>

#include "package/block_directory.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/platform.h"

namespace vorlex {

inline constexpr char kPartRangeMessage[] =
    "\nERROR: Data part lies outside unpacked data! [o=%X,s=%X]\n";
inline constexpr char kCreateDataMessage[] = "\nERROR: Cannot create data file!\n";
inline constexpr char kUnplacedBlockMessage[] =
    "\nERROR: Block data cannot be located in source file! [i=%X]\n";
inline constexpr char kBlockSeekMessage[] =
    "\nERROR: Cannot seek block data from source file!\n";
inline constexpr char kBlockReadMessage[] =
    "\nERROR: Cannot read block data from source file! [p=%X,s=%X]\n";
inline constexpr char kDecompressMessage[] =
    "\nERROR: Cannot decompress block data! [p=%X,s=%X]\n";
inline constexpr char kBlockWriteMessage[] = "\nERROR: Cannot write block file!\n";

// Names the data file of part (0 to 3) by putting "da0" to "da3" in place of
// the last three characters of name (at least three long), creates it and writes the part's bytes,
// which start at start in the unpacked stream. On failure prints its message
// and the "\nERROR=%d\n" line. Releases its file and buffers either way.
bool ExtractDataPart(Platform& platform, const PackageFile& package,
                     const PackageHeader& header,
                     const BlockDirectory& directory, char* name,
                     uint32_t part, uint64_t start);

}  // namespace vorlex
