// Reads one block's compressed bytes from the package.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"
#include "package/block_directory.h"
#include "package/opened_package.h"

namespace vorlex {

// Blocks are asked for in ascending order, as the directory's entries are
// read. Each read is a platform call, so the calling thread alone reads.
class BlockReader {
 public:
  BlockReader(Platform& platform, const OpenedPackage& package)
      : platform_(platform), package_(package.file()), directory_(package.directory()),
        locator_(platform, package_, directory_), inputSize_(LargestRead()) {}

  // What a read can need: no accepted block's size beyond the file's.
  uint32_t InputSize() const { return inputSize_; }
  // Reads block into input, which holds InputSize() bytes; offset and size
  // say where it lies in the package.
  StageResult Read(uint32_t block, unsigned char* input, uint32_t& offset, uint32_t& size);

 private:
  uint32_t LargestRead() const;

  Platform& platform_;
  const PackageFile& package_;
  const BlockDirectory& directory_;
  DirectoryReader locator_;
  const uint32_t inputSize_;
};

}  // namespace vorlex
