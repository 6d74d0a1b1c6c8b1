// Extracting data parts: which blocks each part visits and what it writes.
#include "package/data_part.h"

#include <gtest/gtest.h>

#include "collecting_destination.h"
#include "example_package.h"
#include "memory_platform.h"
#include "memory_run.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::MemoryPlatform;

// One processor: reads do not run ahead of the parts, so each part's reads
// show its own visits. A block that ends one part and starts the next is
// read and inflated once.
TEST(ExtractDataPart, VisitsTheBlocksOfTheWorkedExampleOnce) {
  const testing::ExamplePackage example = testing::MakeExamplePackage();
  ASSERT_EQ(example.built.directoryOffset, 0xB8u);
  ASSERT_EQ(example.built.blockOffsets, (std::vector<uint32_t>{0xC4, 0x160, 0x204}));

  MemoryPlatform platform;
  platform.SetProcessorCount(1);
  platform.AddFile("ex.dic", example.built.bytes);
  OpenedPackage package(platform);
  ASSERT_TRUE(package.Open("ex.dic").ok());
  ASSERT_TRUE(package.ReadDirectory().ok());

  const std::vector<uint64_t> reads[4] = {
      {0xC4},   // block 0
      {0x160},  // block 0 again, then block 1
      {0x204},  // block 1 again, then block 2
      {},       // block 2 again
  };
  BlockStream blocks(platform, package);
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const size_t readsBefore = platform.ReadOffsets("ex.dic").size();
    testing::CollectingDestination part;
    ASSERT_TRUE(ExtractDataPart(blocks, k, part).ok());
    const std::vector<uint64_t> all = platform.ReadOffsets("ex.dic");
    EXPECT_EQ(std::vector<uint64_t>(all.begin() + readsBefore, all.end()), reads[k]);
    EXPECT_EQ(part.bytes, testing::PartOf(example.stream, testing::kExamplePartSizes, k));
  }
  EXPECT_EQ(platform.Output(), "");
}

// More blocks than one window of the directory holds: every part, and a
// single part whose blocks lie windows ahead, come out whole.
TEST(ExtractDataPart, ReadsADirectoryOfManyWindows) {
  testing::PackageLayout layout;
  layout.blockSize = 16;
  const uint32_t blocks = 2 * kDirectoryWindow + 100;
  for (uint32_t i = 0; i < 16 * blocks; ++i) layout.stream.push_back(static_cast<unsigned char>(i * 7 / 5));
  layout.partSize = {100000, 200001, 100, static_cast<uint32_t>(16 * blocks - 300101)};
  const Bytes package = testing::WritePackage(layout).bytes;

  MemoryPlatform platform;
  platform.AddFile("w.dic", package);
  ASSERT_EQ(testing::RunInMemory(platform, {"w.dic", "/raw"}), 0);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(platform.FileBytes("/w/w.da" + std::to_string(k)),
              testing::PartOf(layout.stream, layout.partSize, k));
  }
  ASSERT_EQ(testing::RunInMemory(platform, {"-p", "da3", "w.dic"}), 0);
  EXPECT_EQ(platform.Output().substr(platform.Output().size() - layout.partSize[3]),
            testing::AsString(testing::PartOf(layout.stream, layout.partSize, 3)));
  EXPECT_LT(platform.LargestAllocation(), 4 * kDirectoryWindow + 1024);
}

}  // namespace
}  // namespace vorlex
