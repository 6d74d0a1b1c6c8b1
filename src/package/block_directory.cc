/*
 * Finds compressed blocks from a table of 32-bit stored sizes, since the package holds no offsets
 * for them. ReadBlockDirectory checks the table's bounds and scans it once for totals and for how
 * many blocks can be located. DirectoryReader then serves single sizes, from the copy kept whole
 * or from a sliding window, and adds them up to get a block's offset. The scan uses that same
 * reader, so the block count and directory offset must be set before it is made.
 */
#include "package/block_directory.h"

#include <algorithm>

#include "base/little_endian.h"

namespace vorlex {
namespace {

// The entries from first on, up to a window's worth, into buffer.
StageResult ReadEntries(Platform& platform, const PackageFile& package,
                        const BlockDirectory& directory, uint32_t first, uint32_t count,
                        unsigned char* buffer) {
  // Four bytes an entry: first 10 and count 3 read 12 bytes from 40 bytes into the directory.
  const size_t length = size_t{4} * count;
  size_t got = 0;
  const Status read = ReadPackageAt(
      platform, package, directory.directoryOffset + uint64_t{4} * first, buffer, length, got);
  // A short read fails too, even when the system reports no error.
  if (!read.ok() || got != length) return StageResult::Failed(Failure::kReadDirectory, read.code());
  return StageResult::Success();
}

}  // namespace

// Rounds up by the remainder, as adding blockSize - 1 first could overflow: 100000 bytes in blocks
// of 32768 make 3 + 1 = 4. A blockSize of 0 must be ruled out before the call.
uint32_t CountBlocks(const PackageHeader& header) {
  return header.unpackedSize / header.blockSize +
         (header.unpackedSize % header.blockSize != 0 ? 1 : 0);
}

StageResult ReadBlockDirectory(Platform& platform, const PackageFile& package,
                               const PackageHeader& header, BlockDirectory& directory) {
  if (header.blockSize == 0) return StageResult::Failed(Failure::kInvalidBlockSize);
  directory.blockCount = CountBlocks(header);
  directory.directoryOffset = header.directoryOffset;

  // The directory and the block data after it are addressed with 32 bits.
  const uint64_t length = uint64_t{4} * directory.blockCount;
  // Beyond the file, the read would come short: refuse before allocating.
  if (header.directoryOffset + length > UINT32_MAX ||
      (length != 0 && !package.Holds(header.directoryOffset, length))) {
    return StageResult::Failed(Failure::kReadDirectory);
  }
  // At most 16384 entries, so the kept copy takes no more than 64 KiB.
  if (directory.blockCount <= kDirectoryWindow) {
    directory.whole = HeapBlock(platform, length);
    if (!directory.whole) {
      return StageResult::Failed(Failure::kNotEnoughMemory, directory.whole.status().code());
    }
    if (StageResult r = ReadEntries(platform, package, directory, 0, directory.blockCount,
                                    directory.whole.get());
        !r.ok()) {
      return r;
    }
  }

  // In 64 bits, so that doubling a large blockSize cannot wrap.
  const uint64_t sizeLimit = uint64_t{2} * header.blockSize;
  uint64_t offset = header.directoryOffset + length;
  bool accepting = true;
  DirectoryReader entries(platform, package, directory);
  for (uint32_t i = 0; i < directory.blockCount; ++i) {
    uint32_t size = 0;
    if (StageResult r = entries.Size(i, size); !r.ok()) return r;
    // Counts refused blocks too, and adds to what is there, so directory must come in fresh.
    directory.storedSize += size;
    // Once false it stays false, since every later offset depends on the refused size. With a
    // limit of 65536, sizes 100, 70000 and 50 accept one block but add up to 70150.
    accepting = accepting && size <= sizeLimit && offset <= UINT32_MAX;
    if (!accepting) continue;
    offset += size;
    directory.largestAccepted = std::max(directory.largestAccepted, size);
    directory.acceptedCount = i + 1;
  }
  return StageResult::Success();
}

StageResult DirectoryReader::Size(uint32_t i, uint32_t& size) {
  if (directory_.whole) {
    size = LoadLe32(directory_.whole.get() + size_t{4} * i);
    return StageResult::Success();
  }
  // Unsigned, so an entry before the window wraps to a huge number and is read anew as well. The
  // initial count of 0 forces the first read.
  if (i - first_ >= count_) {
    if (!window_) {
      window_ = HeapBlock(platform_, size_t{4} * kDirectoryWindow);
      if (!window_) return StageResult::Failed(Failure::kNotEnoughMemory, window_.status().code());
    }
    first_ = i;
    // The last window is cut short: of 20000 entries, one starting at 16384 holds 3616.
    count_ = std::min(kDirectoryWindow, directory_.blockCount - i);
    if (StageResult r = ReadEntries(platform_, package_, directory_, first_, count_,
                                    window_.get());
        !r.ok()) {
      // The buffer may be partly overwritten; an empty window makes the next call read again.
      count_ = 0;
      return r;
    }
  }
  size = LoadLe32(window_.get() + size_t{4} * (i - first_));
  return StageResult::Success();
}

// Adds up the sizes of the blocks passed since the last call, so blocks must be asked for in
// ascending order; the same one twice is fine. With block data from 1000 and sizes 300 and 500,
// block 2 lies at 1800.
StageResult DirectoryReader::Locate(uint32_t block, uint32_t& offset, uint32_t& size) {
  for (; nextBlock_ < block; ++nextBlock_) {
    uint32_t passed = 0;
    if (StageResult r = Size(nextBlock_, passed); !r.ok()) return r;
    nextOffset_ += passed;
  }
  // Accepted blocks lie below 4 GiB.
  offset = static_cast<uint32_t>(nextOffset_);
  return Size(block, size);
}

}  // namespace vorlex
