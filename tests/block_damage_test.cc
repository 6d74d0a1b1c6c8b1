// A damaged block named by its place, on the in-memory platform: -t goes on
// past each block that does not inflate and counts them, stops where no later
// block can be reached, and extraction still stops at the first.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "console/block_place_text.h"
#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

// Blocks of 1,024 bytes, seven of them: da0 in blocks 0-1, da1 in 1-3, da2
// in 3-4, and the word list from block 4 to the end, so that blocks 1, 3
// and 4 each end one part and start the next.
struct DamagedPackage {
  explicit DamagedPackage(const std::vector<uint32_t>& damaged, bool badRecord = false) {
    PackageLayout layout;
    layout.blockSize = 1024;
    layout.stream = PatternBytes(1500, 1);
    layout.stream = Concat(layout.stream, PatternBytes(2000, 2));
    layout.stream = Concat(layout.stream, PatternBytes(1000, 3));
    // A record the check refuses, the word list's first.
    if (badRecord) layout.stream = Concat(layout.stream, RecordHeader(0x100001, 1));
    for (int i = 0; layout.stream.size() < 6300; ++i) {
      AppendWordRecord(layout.stream, u"word " + std::u16string(1, char16_t(u'a' + i % 26)));
    }
    layout.partSize = {1500, 2000, 1000, static_cast<uint32_t>(layout.stream.size() - 4500)};
    const BuiltPackage built = WritePackage(layout);
    bytes = built.bytes;
    for (const uint32_t block : damaged) bytes[built.blockOffsets[block] + 3] ^= 0x55;
    size = layout.stream.size();
  }
  Bytes bytes;
  size_t size = 0;  // of the unpacked stream
};

std::string Line(const std::string& text) { return "vorlex: d.dic: " + text + "\n"; }

TEST(BlockDamage, NumbersAreGroupedByThousands) {
  const struct {
    uint64_t value;
    const char* grouped;
  } cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {65535, "65,535"},
      {100000, "100,000"}, {1828208, "1,828,208"}, {78905344, "78,905,344"},
      {1000000000, "1,000,000,000"}, {UINT64_MAX, "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.value), c.grouped);
}

TEST(BlockDamage, TheCheckReportsEveryDamagedBlockThenTheirCount) {
  const std::string block1 = "block 1 of 7 (da0, bytes 1,024-2,047): cannot decompress";
  const std::string block4 = "block 4 of 7 (da2, bytes 4,096-5,119): cannot decompress";
  const std::string block5 = "block 5 of 7 (da3, bytes 5,120-6,143): cannot decompress";
  const struct {
    const char* name;
    std::vector<uint32_t> damaged;
    bool badRecord;
    std::string errors;
  } cases[] = {
      // A block shared by two parts is one damaged block; the word list's
      // records after a gap are not read, its later blocks still are.
      {"shared blocks", {1, 4}, false,
       Line(block1) + Line(block4) + Line("2 of 7 blocks damaged")},
      {"in the word list", {5}, false, Line(block5) + Line("1 of 7 blocks damaged")},
      // A bad record hides neither a damaged block before it nor one after
      // it: the word list is read again as it is, every block of it.
      {"and a bad record", {1, 5}, true,
       Line(block1) + Line(block5) + Line("Too long word block [l0=1048577,l1=1]") +
           Line("2 of 7 blocks damaged")},
      // The last block is short: its bytes end with the stream's.
      {"the last block", {6}, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DamagedPackage package(c.damaged, c.badRecord);
    const std::string errors =
        !c.errors.empty() ? c.errors
                          : Line("block 6 of 7 (da3, bytes 6,144-" +
                                 GroupedNumber(package.size - 1) + "): cannot decompress") +
                                Line("1 of 7 blocks damaged");
    MemoryPlatform platform;
    platform.AddFile("d.dic", package.bytes);
    platform.AddFile("good.dic", DamagedPackage({}).bytes);
    EXPECT_EQ(RunInMemory(platform, {"-t", "d.dic", "good.dic"}), 1);
    EXPECT_EQ(platform.ErrorOutput(), errors);
    EXPECT_EQ(platform.Output(), "good.dic: OK\n");
    ExpectReleased(platform);
  }
}

// A block that cannot be read leaves the later ones out of reach: the check
// stops there and says that its count is only what it saw.
TEST(BlockDamage, TheCheckStopsWhereNoLaterBlockCanBeRead) {
  MemoryPlatform platform;
  const DamagedPackage package({1});
  platform.AddFile("d.dic", package.bytes);
  // Block reads alone follow the directory: the fourth is block 3's.
  platform.Fail({MemoryPlatform::Op::kRead, "d.dic", RunStage::kDirectoryRead, 4});
  EXPECT_EQ(RunInMemory(platform, {"-t", "d.dic"}), 1);
  EXPECT_TRUE(platform.ErrorOutput().starts_with(
      Line("block 1 of 7 (da0, bytes 1,024-2,047): cannot decompress") +
      "vorlex: d.dic: block 3 of 7 (da1, bytes 3,072-4,095): cannot read ("))
      << platform.ErrorOutput();
  EXPECT_TRUE(platform.ErrorOutput().ends_with(
      ")\n" + Line("at least 2 of 7 blocks damaged (the check did not finish)")))
      << platform.ErrorOutput();
  ExpectReleased(platform);
}

TEST(BlockDamage, TheCheckListsTheDamagedBlocksInJson) {
  MemoryPlatform platform;
  platform.AddFile("d.dic", DamagedPackage({1, 5}).bytes);
  platform.AddFile("good.dic", DamagedPackage({}).bytes);
  EXPECT_EQ(RunInMemory(platform, {"-t", "--json", "d.dic", "good.dic"}), 1);
  EXPECT_EQ(platform.ErrorOutput(), "");
  const std::string output = platform.Output();
  const size_t end = output.find('\n');
  ASSERT_NE(end, std::string::npos);
  const auto damaged = [](uint32_t block, const char* part, uint64_t first, uint64_t last,
                          const std::string& error) {
    return nlohmann::ordered_json({{"error", error}, {"kind", "decompress_block"}, {"errno", 0},
                                   {"block", block}, {"block_count", 7}, {"part", part},
                                   {"first_byte", first}, {"last_byte", last}});
  };
  const std::string first = "block 1 of 7 (da0, bytes 1,024-2,047): cannot decompress";
  nlohmann::ordered_json expected = {{"package", "d.dic"}, {"ok", false}};
  const nlohmann::ordered_json firstBlock = damaged(1, "da0", 1024, 2047, first);
  for (const auto& [key, value] : firstBlock.items()) expected[key] = value;
  expected["damaged"] = {firstBlock,
                         damaged(5, "da3", 5120, 6143,
                                 "block 5 of 7 (da3, bytes 5,120-6,143): cannot decompress")};
  EXPECT_EQ(nlohmann::ordered_json::parse(output.substr(0, end)), expected);
  EXPECT_EQ(output.substr(end + 1),
            "{\"package\":\"good.dic\",\"ok\":true,\"words\":90,\"words_lost\":0,"
            "\"word_characters_lost\":0,\"xml_characters_lost\":0,\"damaged\":[]}\n");
}

// Extraction stops at the first damaged block, as it always has, and names
// it by its place; the classic form keeps its own words.
TEST(BlockDamage, ExtractionStopsAtTheFirstDamagedBlock) {
  MemoryPlatform platform;
  const DamagedPackage package({4, 5});
  platform.AddFile("d.dic", package.bytes);
  EXPECT_EQ(RunInMemory(platform, {"-d", "out", "d.dic"}), 1);
  EXPECT_EQ(platform.ErrorOutput(),
            Line("block 4 of 7 (da2, bytes 4,096-5,119): cannot decompress"));

  MemoryPlatform classic;
  classic.AddFile("d.dic", package.bytes);
  EXPECT_EQ(RunInMemory(classic, {"d.dic"}), 1);
  EXPECT_NE(classic.Output().find("\nERROR: Cannot decompress block data! [p="),
            std::string::npos)
      << classic.Output();
}

}  // namespace
}  // namespace vorlex::testing
