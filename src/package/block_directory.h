// Where each compressed block lies in the package.
#pragma once

#include <cstdint>

#include "console/stage_result.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/heap_block.h"

namespace vorlex {

inline constexpr char kBlockSizeMessage[] =
    "\nERROR: Invalid block size in source file!\n";
inline constexpr char kDirectoryReadMessage[] =
    "\nERROR: Cannot read directory data from source file!\n";

struct BlockDirectory {
  uint32_t blockCount = 0;
  // Blocks 0 to acceptedCount - 1 have a file offset; the scan that computes
  // the offsets stops at the first implausible size.
  uint32_t acceptedCount = 0;
  // The largest accepted compressed size: what a block read needs to hold.
  uint32_t largestAccepted = 0;
  // Declared so that compressedSizes is released before fileOffsets.
  HeapBlock fileOffsets;
  HeapBlock compressedSizes;

  const uint32_t* sizes() const { return compressedSizes.get<uint32_t>(); }
  const uint32_t* offsets() const { return fileOffsets.get<uint32_t>(); }
};

// blockCount = unpackedSize / blockSize rounded up.
uint32_t CountBlocks(const PackageHeader& header);

// Allocates both tables and reads the compressed sizes from the package.
// Refuses a blockSize of 0 and a directory that cannot lie below 4 GiB or
// within the file.
StageResult ReadBlockDirectory(Platform& platform, const PackageFile& package,
                               const PackageHeader& header,
                               BlockDirectory& directory);

// Gives each block its file offset: the block data begins right after the
// directory, each block right after the one before. Stops at the first size
// above 2 * blockSize or the first offset past 4 GiB; later blocks get none.
void ComputeBlockOffsets(const PackageHeader& header,
                         BlockDirectory& directory);

}  // namespace vorlex
