// A file destination writes whole multiples of its alignment while it can
// and holds back the rest, yet the file ends with every byte it was given:
// at Finish, and at Fail, where what came before a failure is kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "expect_released.h"
#include "memory_platform.h"
#include "output/destinations.h"

namespace vorlex::testing {
namespace {

// The memory platform's, Linux's.
constexpr uint64_t kAlignment = uint64_t{64} << 10;
constexpr FileFailures kFailures = {Failure::kCreateDataFile, Failure::kWriteBlockFile};

// count bytes, each telling its place apart from its neighbours'.
std::string Numbered(size_t count, size_t from) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((from + i) * 7 % 251);
  return bytes;
}

enum class End { kFinish, kFail };

struct Given {
  std::string file;      // what was given, in order
  StageResult ended;     // what Finish or Fail returned
  uint64_t written = 0;  // what the destination says the file holds then
};

// Writes pieces of the sizes given to /out/f, then ends it as end says.
Given WritePieces(MemoryPlatform& platform, const std::vector<size_t>& sizes, End end) {
  platform.AddDirectory("out");
  Directory directory;
  EXPECT_TRUE(platform.OpenDirectory("out", directory).ok());
  FileDestination file(platform, directory, "f", kFailures);
  EXPECT_TRUE(file.Open().ok());
  Given given;
  for (size_t size : sizes) {
    const std::string piece = Numbered(size, given.file.size());
    EXPECT_TRUE(
        file.Write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size()).ok());
    given.file += piece;
  }
  given.ended = end == End::kFinish ? file.Finish()
                                    : file.Fail(StageResult::Failed(Failure::kDecompressBlock));
  given.written = file.written();
  return given;
}

TEST(FileDestination, WritesWholeMultiplesOfItsAlignmentAndEndsWithEveryByte) {
  constexpr size_t k = kAlignment;
  struct Case {
    const char* name;
    std::vector<size_t> sizes;
    size_t writes;  // calls that reach the file
  };
  const Case cases[] = {
      {"nothing", {}, 0},
      {"less than the alignment, written once at the end", {10, 20, 30}, 1},
      {"the alignment exactly", {k}, 1},
      {"the alignment in two pieces", {k - 1, 1}, 1},
      {"blocks that start inside it, as a part's do", {2408, k, k, 100}, 3},
      {"an empty piece among them", {k + 5000, 0, k - 5000, 2 * k}, 3},
      {"pieces each less than it, over several", {k / 2 + 1, k / 2 + 1, k / 2 + 1, k / 2}, 3},
  };
  for (const End end : {End::kFinish, End::kFail}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (end == End::kFail ? ", failed" : ""));
      MemoryPlatform platform;
      const Given given = WritePieces(platform, c.sizes, end);
      EXPECT_EQ(given.ended.failure,
                end == End::kFinish ? Failure::kNone : Failure::kDecompressBlock);
      EXPECT_EQ(platform.FileText("/out/f"), given.file);
      EXPECT_EQ(given.written, given.file.size());
      ASSERT_EQ(platform.Writes().size(), c.writes);
      uint64_t at = 0;
      for (size_t i = 0; i < c.writes; ++i) {
        const MemoryPlatform::WriteCall& write = platform.Writes()[i];
        EXPECT_EQ(write.offset, at) << "write " << i;
        at += write.count;
        if (i + 1 < c.writes) {
          EXPECT_EQ(at % kAlignment, 0u) << "write " << i;
        }
      }
      EXPECT_EQ(at, given.file.size());
      ExpectReleased(platform);
    }
  }
}

// Where the system takes a write anywhere (Windows), each piece goes to the
// file as it comes, nothing held.
TEST(FileDestination, WritesEachPieceAsItComesWhereAnyPlaceWillDo) {
  MemoryPlatform platform;
  platform.SetWriteAlignment(1);
  const std::vector<size_t> sizes = {2408, kAlignment, 100};
  const Given given = WritePieces(platform, sizes, End::kFinish);
  EXPECT_EQ(platform.FileText("/out/f"), given.file);
  ASSERT_EQ(platform.Writes().size(), sizes.size());
  uint64_t at = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(platform.Writes()[i].offset, at);
    EXPECT_EQ(platform.Writes()[i].count, sizes[i]);
    at += sizes[i];
  }
  ExpectReleased(platform);
}

// The bytes held back fail as any write does: Finish and Fail then report
// the write's failure, not success nor the failure they were given.
TEST(FileDestination, AFailedWriteOfTheHeldBytesIsReported) {
  for (const End end : {End::kFinish, End::kFail}) {
    SCOPED_TRACE(end == End::kFail ? "failed" : "finished");
    MemoryPlatform platform;
    platform.Fail({MemoryPlatform::Op::kWrite, "/out/f", {}, 2});
    const Given given = WritePieces(platform, {kAlignment + 5000, 100}, end);
    EXPECT_EQ(given.ended.failure, Failure::kWriteBlockFile);
    EXPECT_EQ(given.ended.code, MemoryPlatform::InjectedError(MemoryPlatform::Op::kWrite));
    EXPECT_EQ(platform.Writes().size(), 2u);
    // What was held is not counted as written, as the JSON report's sizes
    // take it.
    EXPECT_EQ(given.written, kAlignment);
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
