// Extracting data parts: which blocks each part visits and what it writes.
#include "package/data_part.h"

#include <gtest/gtest.h>

#include <cstring>

#include "example_package.h"
#include "memory_platform.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::MemoryPlatform;

// One processor: no read-ahead, so each part's seeks show its own visits. A
// block that ends one part and starts the next is read and inflated once.
TEST(ExtractDataPart, VisitsTheBlocksOfTheWorkedExampleOnce) {
  const testing::ExamplePackage example = testing::MakeExamplePackage();
  ASSERT_EQ(example.built.directoryOffset, 0xB8u);
  ASSERT_EQ(example.built.blockOffsets, (std::vector<uint32_t>{0xC4, 0x160, 0x204}));

  MemoryPlatform platform;
  platform.SetProcessorCount(1);
  platform.AddFile("ex.dic", example.built.bytes);
  OpenFile package(platform, platform._lopen("ex.dic", kOpenRead));
  PackageHeader header;
  ASSERT_TRUE(ReadPackageHeader(platform, package.get(), header).ok());
  BlockDirectory directory;
  const PackageFile source = MeasurePackage(platform, package.get());
  ASSERT_TRUE(ReadBlockDirectory(platform, source, header, directory).ok());
  ComputeBlockOffsets(header, directory);

  struct Expected {
    uint32_t start;
    std::vector<int64_t> seeks;  // one per block read
  };
  const Expected parts[4] = {
      {0x0, {0xC4}},     // block 0
      {0x20, {0x160}},   // block 0 again, then block 1
      {0x140, {0x204}},  // block 1 again, then block 2
      {0x220, {}},       // block 2 again
  };
  BlockStream blocks(platform, source, header, directory);
  char name[16] = "ex.xml";
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const size_t seeksBefore = platform.Seeks().size();
    ASSERT_TRUE(ExtractDataPart(platform, blocks, header, name, k, parts[k].start));
    EXPECT_EQ(std::string(name), "ex.da" + std::to_string(k));
    const std::vector<int64_t> seeks(platform.Seeks().begin() + seeksBefore,
                                     platform.Seeks().end());
    EXPECT_EQ(seeks, parts[k].seeks);
    const Bytes expected(example.stream.begin() + parts[k].start,
                         example.stream.begin() + parts[k].start + header.partSize[k]);
    EXPECT_EQ(platform.FileBytes(name), expected);
  }
  EXPECT_EQ(platform.Output(), "");
}

}  // namespace
}  // namespace vorlex
