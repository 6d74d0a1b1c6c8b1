// Where each compressed block lies in the package: the directory of stored
// sizes, scanned once and then read again a window at a time, so that its
// memory does not grow with the number of blocks.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/heap_block.h"

namespace vorlex {

// Entries read at a time; a directory this small is read once and kept.
inline constexpr uint32_t kDirectoryWindow = 16384;

struct BlockDirectory {
  uint32_t blockCount = 0;
  uint32_t directoryOffset = 0;
  // Blocks 0 to acceptedCount - 1 have a file offset: the block data begins
  // right after the directory, each block right after the one before, up to
  // the first size above 2 * blockSize or the first offset past 4 GiB.
  uint32_t acceptedCount = 0;
  // The largest accepted compressed size: what a block read needs to hold.
  uint32_t largestAccepted = 0;
  // Every stored size added up.
  uint64_t storedSize = 0;
  // The stored sizes as read, when they fit in one window.
  HeapBlock whole;
};

// blockCount = unpackedSize / blockSize rounded up.
uint32_t CountBlocks(const PackageHeader& header);

// Reads the directory and scans it. Refuses a blockSize of 0 and a directory
// that cannot lie below 4 GiB or within the file.
StageResult ReadBlockDirectory(Platform& platform, const PackageFile& package,
                               const PackageHeader& header, BlockDirectory& directory);

// The directory's entries, asked for in ascending order; a window of them
// is read when needed unless the directory is kept whole. Failures are the
// directory stage's kinds, whoever asks.
class DirectoryReader {
 public:
  DirectoryReader(Platform& platform, const PackageFile& package,
                  const BlockDirectory& directory)
      : platform_(platform), package_(package), directory_(directory),
        nextOffset_(directory.directoryOffset + uint64_t{4} * directory.blockCount) {}

  // The stored size of entry i (below blockCount).
  StageResult Size(uint32_t i, uint32_t& size);
  // Where accepted block lies in the file, and its stored size.
  StageResult Locate(uint32_t block, uint32_t& offset, uint32_t& size);

 private:
  Platform& platform_;
  const PackageFile& package_;
  const BlockDirectory& directory_;
  HeapBlock window_;
  uint32_t first_ = 0;  // the entries in window_
  uint32_t count_ = 0;
  uint32_t nextBlock_ = 0;  // the first block not passed yet, and its offset
  uint64_t nextOffset_;
};

}  // namespace vorlex
