// Failing platform calls: each failure prints its message and ERROR line,
// leaves the files as far as they got, and leaks nothing.
#include <gtest/gtest.h>

#include "example_package.h"
#include "expected_output.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

using Call = MemoryPlatform::Call;

Bytes Slice(const Bytes& bytes, size_t start, size_t size) {
  return Bytes(bytes.begin() + start, bytes.begin() + start + size);
}

TEST(ExtractionFaults, EachFailureReportsItselfAndReleasesEverything) {
  struct Case {
    Call call;
    long nth;
    std::string output;   // after the banner
    bool directoryMade;
    // Bytes each data file must hold; absent files are marked "none".
    std::vector<size_t> dataFileSizes;
  };
  const std::vector<size_t> none;
  const size_t kAbsent = SIZE_MAX;
  const Case cases[] = {
      {Call::kOpen, 1, ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=13\n", false, none},
      {Call::kRead, 1,
       ProgressTo(0) + "\nERROR: Cannot read head data from source file!\nERROR=5\n", false, none},
      {Call::kCreateDirectory, 1,
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n", false, none},
      {Call::kEnterDirectory, 1,
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n", true, none},
      {Call::kAlloc, 1, ProgressTo(5) + "\nERROR: Not enough memory!\nERROR=12\n", true, none},
      {Call::kAlloc, 2, ProgressTo(5) + "\nERROR: Not enough memory!\nERROR=12\n", true, none},
      {Call::kSeek, 1,
       ProgressTo(5) + "\nERROR: Cannot seek directory data from source file!\nERROR=22\n", true,
       none},
      {Call::kRead, 2,
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=5\n", true,
       none},
      {Call::kAlloc, 3, ProgressTo(10) + "\nERROR: Not enough memory!\n\nERROR=12\n", true,
       {0, kAbsent, kAbsent, kAbsent}},
      {Call::kAlloc, 4, ProgressTo(10) + "\nERROR: Not enough memory!\n\nERROR=12\n", true,
       {0, kAbsent, kAbsent, kAbsent}},
      {Call::kCreate, 1, ProgressTo(10) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true,
       {kAbsent, kAbsent, kAbsent, kAbsent}},
      {Call::kSeek, 2,
       ProgressTo(10) + "\nERROR: Cannot seek block data from source file!\n\nERROR=22\n", true,
       {0, kAbsent, kAbsent, kAbsent}},
      {Call::kRead, 3,
       ProgressTo(10) + "\nERROR: Cannot read block data from source file! [p=C4,s=9C]\n\nERROR=5\n",
       true, {0, kAbsent, kAbsent, kAbsent}},
      {Call::kWrite, 1, ProgressTo(10) + "\nERROR: Cannot write block file!\n\nERROR=28\n", true,
       {0x10, kAbsent, kAbsent, kAbsent}},
      {Call::kCreate, 3, ProgressTo(15) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true,
       {0x20, 0x120, kAbsent, kAbsent}},
      {Call::kWrite, 4, ProgressTo(15) + "\nERROR: Cannot write block file!\n\nERROR=28\n", true,
       {0x20, 0x120, 0x60, kAbsent}},
  };
  const ExamplePackage example = MakeExamplePackage();
  const uint32_t starts[4] = {0, 0x20, 0x140, 0x220};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(c.call) << " #" << c.nth);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    platform.FailNth(c.call, c.nth);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    EXPECT_EQ(platform.HasDirectory("/words"), c.directoryMade);
    for (size_t k = 0; k < c.dataFileSizes.size(); ++k) {
      const std::string name = "/words/words.da" + std::to_string(k);
      if (c.dataFileSizes[k] == kAbsent) {
        EXPECT_FALSE(platform.HasFile(name)) << name;
      } else {
        EXPECT_EQ(platform.FileBytes(name), Slice(example.stream, starts[k], c.dataFileSizes[k]))
            << name;
      }
    }
    EXPECT_EQ(platform.OpenHandles(), 0);
    EXPECT_EQ(platform.LiveAllocations(), 0u);
    EXPECT_EQ(platform.BadReleases(), 0);
  }
}

// Every call of a full run, failed in turn: the run either still completes
// (a failed existence test only means "nothing there") or ends with one
// failure report, and never leaks.
TEST(ExtractionFaults, FailingAnyCallEndsCleanly) {
  const ExamplePackage example = MakeExamplePackage();
  MemoryPlatform counting;
  counting.AddFile("words.dic", example.built.bytes);
  ASSERT_EQ(RunInMemory(counting, {"words.dic"}), 0);
  ASSERT_GT(counting.CallCount(), 20);

  for (long k = 1; k <= counting.CallCount(); ++k) {
    SCOPED_TRACE(k);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    platform.FailCall(k);
    const int status = RunInMemory(platform, {"words.dic"});
    if (status == 0) {
      EXPECT_EQ(platform.Output(), kCompletedRun);
    } else {
      EXPECT_EQ(status, 1);
      const std::string& output = platform.Output();
      EXPECT_EQ(output.find("\nERROR: "), output.rfind("\nERROR: ")) << "one report";
      EXPECT_EQ(output.find("Completed"), std::string::npos);
    }
    EXPECT_EQ(platform.OpenHandles(), 0);
    EXPECT_EQ(platform.LiveAllocations(), 0u);
    EXPECT_EQ(platform.BadReleases(), 0);
  }
}

}  // namespace
}  // namespace vorlex::testing
