#include "package/block_directory.h"

#include <algorithm>

#include "console/texts.h"
#include "package/little_endian.h"

namespace vorlex {

uint32_t CountBlocks(const PackageHeader& header) {
  return header.unpackedSize / header.blockSize +
         (header.unpackedSize % header.blockSize != 0 ? 1 : 0);
}

StageResult ReadBlockDirectory(Platform& platform, const PackageFile& package,
                               const PackageHeader& header,
                               BlockDirectory& directory) {
  if (header.blockSize == 0) return StageResult::Error(kBlockSizeMessage);
  directory.blockCount = CountBlocks(header);

  // The directory and the block data after it are addressed with 32 bits.
  const uint64_t length = uint64_t{4} * directory.blockCount;
  // Beyond the file, the read would come short: refuse before allocating.
  if (header.directoryOffset + length > UINT32_MAX ||
      (length != 0 && !package.Holds(header.directoryOffset, length))) {
    return StageResult::Error(kDirectoryReadMessage);
  }

  directory.compressedSizes = HeapBlock(platform, length);
  directory.fileOffsets = HeapBlock(platform, length);
  for (const HeapBlock* table : {&directory.compressedSizes, &directory.fileOffsets}) {
    if (!*table) return StageResult::Error(kNotEnoughMemoryMessage, table->status().code());
  }
  unsigned char* stored = directory.compressedSizes.get();
  size_t got = 0;
  const Status read = platform.ReadAt(package.file, header.directoryOffset, stored, length, got);
  if (!read.ok() || got != length) return StageResult::Error(kDirectoryReadMessage, read.code());
  uint32_t* sizes = directory.compressedSizes.get<uint32_t>();
  for (uint32_t i = 0; i < directory.blockCount; ++i) {
    sizes[i] = LoadLe32(stored + 4 * uint64_t{i});
  }
  return StageResult::Success();
}

void ComputeBlockOffsets(const PackageHeader& header,
                         BlockDirectory& directory) {
  const uint64_t sizeLimit = uint64_t{2} * header.blockSize;
  uint64_t offset = header.directoryOffset + uint64_t{4} * directory.blockCount;
  const uint32_t* sizes = directory.sizes();
  uint32_t* offsets = directory.fileOffsets.get<uint32_t>();
  directory.acceptedCount = 0;
  directory.largestAccepted = 0;
  for (uint32_t i = 0; i < directory.blockCount; ++i) {
    if (sizes[i] > sizeLimit || offset > UINT32_MAX) break;
    offsets[i] = static_cast<uint32_t>(offset);
    offset += sizes[i];
    directory.largestAccepted = std::max(directory.largestAccepted, sizes[i]);
    directory.acceptedCount = i + 1;
  }
}

}  // namespace vorlex
