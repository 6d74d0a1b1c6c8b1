// The runner of a package's stages for plans short of a whole extraction, as
// the pipe, -l and the library's calls make them: only the stages asked
// for, in their order, told to the observer, with the parts' bytes counted
// against what the plan reads.
#include "engine/package_run.h"

#include <gtest/gtest.h>

#include "collecting_destination.h"
#include "example_package.h"
#include "expect_released.h"
#include "memory_platform.h"

namespace vorlex::testing {
namespace {

class RecordingObserver final : public RunObserver {
 public:
  void Reached(RunStage stage) override { stages.push_back(stage); }
  void Progressed(uint64_t done, uint64_t total) override {
    if (done == 0) starts.push_back(total);
    lastDone = done;
  }
  void Ended() override { ++ended; }

  std::vector<RunStage> stages;
  std::vector<uint64_t> starts;  // the total told before the first part
  uint64_t lastDone = 0;
  int ended = 0;
};

TEST(PackageRun, RunsOnlyThePlannedStagesInOrder) {
  const ExamplePackage example = MakeExamplePackage();
  auto part = [&](int k) { return PartOf(example.stream, kExamplePartSizes, k); };
  const Bytes xml(example.xmlUtf8.begin(), example.xmlUtf8.end());
  struct Case {
    const char* name;
    RunPlan plan;
    std::vector<RunStage> stages;  // after kStarted
    Bytes bytes;                   // what the one output received
    std::vector<uint64_t> starts;
  };
  const Case cases[] = {
      {"the XML alone", {.open = true, .xml = true},
       {RunStage::kPackageOpened, RunStage::kXmlWritten}, xml, {}},
      {"the directory alone", {.open = true, .directory = true},
       {RunStage::kPackageOpened, RunStage::kDirectoryRead}, {}, {}},
      {"one part", {.open = true, .directory = true, .parts = 1u << 1},
       {RunStage::kPackageOpened, RunStage::kDirectoryRead, RunStage::kPart1Finished}, part(1),
       {kExamplePartSizes[1]}},
      {"two parts apart", {.open = true, .directory = true, .parts = 1u << 0 | 1u << 2},
       {RunStage::kPackageOpened, RunStage::kDirectoryRead, RunStage::kPart0Finished,
        RunStage::kPart2Finished},
       Concat(part(0), part(2)), {kExamplePartSizes[0] + kExamplePartSizes[2]}},
      {"XML, directory and the last part",
       {.open = true, .xml = true, .directory = true, .parts = 1u << 3},
       {RunStage::kPackageOpened, RunStage::kXmlWritten, RunStage::kDirectoryRead,
        RunStage::kPart3Finished},
       Concat(xml, part(3)), {kExamplePartSizes[3]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("w.dic", example.built.bytes);
    RecordingObserver observer;
    CollectingDestination output;
    {
      OpenedPackage package(platform);
      OneOutput outputs(output);
      const std::unique_ptr<TextConverter> converter = platform.LocaleConverter();
      EXPECT_TRUE(
          RunPackage(platform, converter.get(), package, "w.dic", c.plan, outputs, &observer).ok());
    }
    std::vector<RunStage> stages = {RunStage::kStarted};
    stages.insert(stages.end(), c.stages.begin(), c.stages.end());
    EXPECT_EQ(observer.stages, stages);
    EXPECT_EQ(observer.ended, 1);
    EXPECT_EQ(output.bytes, c.bytes);
    EXPECT_EQ(observer.starts, c.starts);
    if (!c.starts.empty()) {
      EXPECT_EQ(observer.lastDone, c.starts[0]);
    }
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
