// The block directory: reading it, refusing what cannot be addressed, and
// giving each block its file offset, a window of entries at a time.
#include "package/block_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/messages.h"
#include "memory_platform.h"
#include "package_writer.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::MemoryPlatform;

struct Offsets {
  uint32_t accepted;
  uint32_t largest;
  std::vector<uint32_t> offsets;
};

// A file that holds only the directory, at directoryOffset.
Bytes DirectoryFile(uint32_t directoryOffset, const std::vector<uint32_t>& sizes) {
  // Entries take four bytes each. No block data follows them, so an expected offset may lie at or
  // past the file's end.
  Bytes file(directoryOffset + 4 * sizes.size(), 0);
  for (size_t i = 0; i < sizes.size(); ++i) testing::PutLe32(file, directoryOffset + 4 * i, sizes[i]);
  return file;
}

// Runs sizes through ReadBlockDirectory and then a DirectoryReader, and collects what both report.
// The header's unpacked size is made from the number of sizes, so that the block count comes out
// equal to it.
Offsets Compute(uint32_t blockSize, uint32_t directoryOffset,
                const std::vector<uint32_t>& sizes) {
  MemoryPlatform platform;
  platform.AddFile("p", DirectoryFile(directoryOffset, sizes));
  PackageFile package;
  EXPECT_TRUE(OpenPackage(platform, "p", package).ok());
  PackageHeader header;
  header.blockSize = blockSize;
  // The product is formed in 64 bits and capped to the 32-bit field; three blocks of 0x55555555
  // give 0xFFFFFFFF, which just fits.
  header.unpackedSize = static_cast<uint32_t>(
      std::min<uint64_t>(uint64_t{blockSize} * sizes.size(), UINT32_MAX));
  header.directoryOffset = directoryOffset;
  BlockDirectory directory;
  EXPECT_TRUE(ReadBlockDirectory(platform, package, header, directory).ok());
  EXPECT_EQ(directory.blockCount, sizes.size());
  Offsets result{directory.acceptedCount, directory.largestAccepted, {}};
  DirectoryReader reader(platform, package, directory);
  for (uint32_t i = 0; i < directory.acceptedCount; ++i) {
    uint32_t offset = 0, size = 0;
    EXPECT_TRUE(reader.Locate(i, offset, size).ok());
    EXPECT_EQ(size, sizes[i]);
    result.offsets.push_back(offset);
  }
  return result;
}

// The first block is expected where the directory ends and each later one where the block before
// it ends. Acceptance stops at a size above twice the block size or at an offset that 32 bits
// cannot hold, and entries behind the stop are not accepted, however plausible.
TEST(BlockDirectory, PlacesBlocksAfterTheDirectoryAndStopsAtImplausibleSizes) {
  struct Case {
    const char* name;
    uint32_t blockSize;
    uint32_t directoryOffset;
    std::vector<uint32_t> sizes;
    Offsets expected;
  };
  // In the worked example the directory ends at 0xB8 + 3 * 4 = 0xC4, so the blocks start at 0xC4,
  // 0xC4 + 0x9C = 0x160 and 0x160 + 0xA4 = 0x204. Twice 0x80000000 is 0x100000000, which 32-bit
  // arithmetic would turn into a limit of 0. In the last case the third block would start at
  // 0xAAAAAA84 + 0x55555600 = 0x100000084, so only two are accepted.
  const Case cases[] = {
      {"worked example", 0x100, 0xB8, {0x9C, 0xA4, 0x52}, {3, 0xA4, {0xC4, 0x160, 0x204}}},
      {"no blocks", 0x100, 0x78, {}, {0, 0, {}}},
      {"twice the block size passes", 0x100, 0x78, {0x200, 0x10}, {2, 0x200, {0x80, 0x280}}},
      {"one more stops the scan", 0x100, 0x78, {0x10, 0x201, 0x10}, {1, 0x10, {0x84}}},
      {"stop at the first entry", 0x100, 0x78, {0x201}, {0, 0, {}}},
      {"empty blocks are placed", 0x100, 0x78, {0, 0x20}, {2, 0x20, {0x80, 0x80}}},
      {"large block size does not wrap the limit", 0x80000000u, 0x78, {0xFFFFFFF0u},
       {1, 0xFFFFFFF0u, {0x7C}}},
      {"offsets past 4 GiB stop the scan", 0x55555555u, 0x78, {0xAAAAAA00u, 0x55555600u, 0x10},
       {2, 0xAAAAAA00u, {0x84, 0xAAAAAA84u}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Offsets got = Compute(c.blockSize, c.directoryOffset, c.sizes);
    EXPECT_EQ(got.accepted, c.expected.accepted);
    EXPECT_EQ(got.largest, c.expected.largest);
    EXPECT_EQ(got.offsets, c.expected.offsets);
  }
}

TEST(ReadBlockDirectory, ReadsSizesOrRefuses) {
  struct Case {
    const char* name;
    uint32_t unpackedSize;
    uint32_t blockSize;
    uint32_t directoryOffset;
    size_t fileSize;
    const char* message;  // null: success
    // Checked after a refusal as well: a directory out of reach still leaves the count worked out
    // from the header, while block size 0 leaves 0.
    uint32_t blockCount;
  };
  // 0x280 bytes in blocks of 0x100 round up to 3 blocks; their 12-byte directory at 0x10 ends at
  // 0x1C, exactly the file's size. 0xFFFFFFFF entries would take 0x3FFFFFFFC bytes, and 0x100
  // entries from 0xFFFFFF00 would end at 0x100000300, both more than 32 bits hold.
  const Case cases[] = {
      {"three blocks", 0x280, 0x100, 0x10, 0x1C, nullptr, 3},
      {"multiple of the block size", 0x300, 0x100, 0x10, 0x1C, nullptr, 3},
      {"no blocks", 0, 0x100, 0x10, 0x10, nullptr, 0},
      {"no blocks, directory past the end", 0, 0x100, 0x1000, 0x10, nullptr, 0},
      {"block size 0", 0x280, 0, 0x10, 0x1C, MessageText(Failure::kInvalidBlockSize), 0},
      {"directory past the end", 0x280, 0x100, 0x20, 0x1C, MessageText(Failure::kReadDirectory),
       3},
      {"directory longer than 32 bits", 0xFFFFFFFFu, 1, 0x10, 0x1C,
       MessageText(Failure::kReadDirectory), 0xFFFFFFFFu},
      {"directory ends past 4 GiB", 0x100, 1, 0xFFFFFF00u, 0x1C,
       MessageText(Failure::kReadDirectory), 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    Bytes file(c.fileSize, 0);
    // Each entry holds its own file position plus 0x40, so entry i, at 0x10 + 4 * i, reads as 0x50
    // + 4 * i and a read from the wrong place shows.
    for (size_t i = 0x10; i + 4 <= c.fileSize; i += 4) testing::PutLe32(file, i, 0x40 + static_cast<uint32_t>(i));
    platform.AddFile("p", file);
    PackageFile package;
    ASSERT_TRUE(OpenPackage(platform, "p", package).ok());
    PackageHeader header;
    header.unpackedSize = c.unpackedSize;
    header.blockSize = c.blockSize;
    header.directoryOffset = c.directoryOffset;
    {
      // The inner scope ends the directory and its reader before live allocations are counted
      // below.
      BlockDirectory directory;
      const StageResult result = ReadBlockDirectory(platform, package, header, directory);
      if (c.message == nullptr) {
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(directory.blockCount, c.blockCount);
        DirectoryReader reader(platform, package, directory);
        for (uint32_t i = 0; i < directory.blockCount; ++i) {
          uint32_t size = 0;
          EXPECT_TRUE(reader.Size(i, size).ok());
          EXPECT_EQ(size, 0x50 + 4 * i);
        }
      } else {
        EXPECT_EQ(ErrorLineOf(result), ErrorLine::kCode);
        EXPECT_STREQ(MessageText(result.failure), c.message);
        EXPECT_EQ(result.code, 0u);  // refused before any read
        EXPECT_EQ(directory.blockCount, c.blockCount);
      }
    }
    (void)package.file.Close();
    EXPECT_EQ(platform.LiveAllocations(), 0u);
  }
}

// A directory of many windows costs one window of memory; blocks are found
// across window edges, skipping ahead as a single part's visits do, and a
// failing read of a later window is reported in the directory's words.
TEST(BlockDirectory, ReadsALargeDirectoryAWindowAtATime) {
  constexpr uint32_t kBlocks = 5 * kDirectoryWindow / 2;
  std::vector<uint32_t> sizes(kBlocks);
  // Sizes cycle from 0x10 to 0x16, which fixes the largest accepted one and makes neighbouring
  // blocks differ.
  for (uint32_t i = 0; i < kBlocks; ++i) sizes[i] = 0x10 + i % 7;
  sizes[kBlocks - 3] = 0x201;  // stops the accepted blocks there
  const uint32_t directoryOffset = 0x78;
  std::vector<uint64_t> expected(kBlocks);
  expected[0] = directoryOffset + 4 * kBlocks;
  for (uint32_t i = 1; i < kBlocks; ++i) expected[i] = expected[i - 1] + sizes[i - 1];

  MemoryPlatform platform;
  platform.AddFile("p", DirectoryFile(directoryOffset, sizes));
  PackageFile package;
  ASSERT_TRUE(OpenPackage(platform, "p", package).ok());
  PackageHeader header;
  header.blockSize = 0x100;
  header.unpackedSize = 0x100 * kBlocks;
  header.directoryOffset = directoryOffset;
  {
    BlockDirectory directory;
    ASSERT_TRUE(ReadBlockDirectory(platform, package, header, directory).ok());
    EXPECT_EQ(directory.acceptedCount, kBlocks - 3);
    EXPECT_EQ(directory.largestAccepted, 0x16u);
    uint64_t stored = 0;
    for (uint32_t size : sizes) stored += size;
    // The stored size covers every entry, including the refused one and the two behind it.
    EXPECT_EQ(directory.storedSize, stored);
    // At four bytes an entry the whole directory would take 10 * kDirectoryWindow bytes.
    EXPECT_LE(platform.LargestAllocation(), 4 * kDirectoryWindow);

    DirectoryReader reader(platform, package, directory);
    // Both ends of the first window, the start of the second, a jump into the third and the last
    // accepted block. An offset after a jump is right only if the sizes passed over were added up.
    for (const uint32_t block : {0u, 1u, kDirectoryWindow - 1, kDirectoryWindow,
                                 2 * kDirectoryWindow + 5, kBlocks - 4}) {
      SCOPED_TRACE(block);
      uint32_t offset = 0, size = 0;
      ASSERT_TRUE(reader.Locate(block, offset, size).ok());
      EXPECT_EQ(offset, expected[block]);
      EXPECT_EQ(size, sizes[block]);
    }

    platform.Fail({MemoryPlatform::Op::kRead, "p"});
    // A new reader has no window left from the calls above, so it has to read and meets the
    // injected failure.
    DirectoryReader failing(platform, package, directory);
    uint32_t offset = 0, size = 0;
    const StageResult failed = failing.Locate(kDirectoryWindow, offset, size);
    EXPECT_STREQ(MessageText(failed.failure), MessageText(Failure::kReadDirectory));
    EXPECT_EQ(failed.code, MemoryPlatform::InjectedError(MemoryPlatform::Op::kRead));
  }
  (void)package.file.Close();
  EXPECT_EQ(platform.LiveAllocations(), 0u);
}

}  // namespace
}  // namespace vorlex
