// The stages a run reports, whichever form it takes: they come in order, and
// a fault or a signal can wait for one even where nothing of them is shown.
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include "example_package.h"
#include "expect_released.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

// Every file the run left, by path, the package aside.
std::map<std::string, Bytes> OutputFiles(const MemoryPlatform& platform) {
  std::map<std::string, Bytes> files;
  for (const std::string& path : platform.Files()) {
    if (path != "/w.dic") files[path] = platform.FileBytes(path);
  }
  return files;
}

// A word list that cannot be converted is reported finished once it is whole
// as extracted, and the package is then not unpacked.
TEST(RunStages, EveryFormOfExtractionReachesThemInOrder) {
  const Bytes package = MakeExamplePackage().built.bytes;
  const std::vector<RunStage> unpacked = {
      RunStage::kStarted,       RunStage::kPackageOpened,  RunStage::kOutputsPrepared,
      RunStage::kXmlWritten,    RunStage::kDirectoryRead,  RunStage::kPart0Finished,
      RunStage::kPart1Finished, RunStage::kPart2Finished,  RunStage::kPart3Finished,
      RunStage::kUnpacked,
  };
  const std::vector<RunStage> unconverted(unpacked.begin(), unpacked.end() - 1);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{
           {"w.dic"}, {"-q", "w.dic"}, {"-d", "out", "w.dic"}, {"-t", "w.dic"}}) {
    for (const bool convertFails : {false, true}) {
      SCOPED_TRACE(::testing::Message() << arguments[0] << (convertFails ? ", unconverted" : ""));
      MemoryPlatform platform;
      platform.AddFile("w.dic", package);
      if (convertFails) platform.Fail({Op::kConvert, "", RunStage::kPart2Finished});
      EXPECT_EQ(RunInMemory(platform, arguments), convertFails ? 1 : 0);
      EXPECT_EQ(platform.Stages(), convertFails ? unconverted : unpacked);
      ExpectReleased(platform);
    }
  }
}

// Runs with options show no progress, so only a stage can say when a fault
// or a signal comes.
TEST(RunStages, AFaultOrASignalAtAStageStopsARunWithOptions) {
  const ExamplePackage example = MakeExamplePackage();
  const Bytes xml(example.xmlUtf8.begin(), example.xmlUtf8.end());
  auto part = [&](int k) { return PartOf(example.stream, kExamplePartSizes, k); };
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    RunStage after;  // what fails, fails after this stage
    Op failing;      // kCount: none, the signal comes instead
    int signal;
    std::string errors;
    std::map<std::string, Bytes> files;
  };
  const Case cases[] = {
      {"memory for the blocks", {"-q", "w.dic"}, RunStage::kDirectoryRead, Op::kAllocate, 0,
       "vorlex: w.dic: Not enough memory (Cannot allocate memory)\n",
       {{"/w/w.xml", xml}, {"/w/w.da0", {}}}},
      {"a signal before the blocks", {"-q", "w.dic"}, RunStage::kDirectoryRead, Op::kCount,
       SIGINT, "vorlex: w.dic: Interrupted\n", {{"/w/w.xml", xml}, {"/w/w.da0", {}}}},
      {"converting the word list", {"-d", "out", "w.dic"}, RunStage::kPart2Finished,
       Op::kConvert, 0,
       "vorlex: w.dic: Cannot convert dat3 data [p0=0,p1=96] (Argument list too long)\n",
       {{"/out/w/w.xml", xml},
        {"/out/w/w.da0", part(0)},
        {"/out/w/w.da1", part(1)},
        {"/out/w/w.da2", part(2)},
        {"/out/w/w.da3", part(3)}}},
      {"reading the directory", {"-t", "w.dic"}, RunStage::kXmlWritten, Op::kRead, 0,
       "vorlex: w.dic: Cannot read directory data from source file (Input/output error)\n", {}},
      {"a signal after the XML section", {"-t", "w.dic"}, RunStage::kXmlWritten, Op::kCount,
       SIGTERM, "vorlex: w.dic: Interrupted\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("w.dic", example.built.bytes);
    if (c.failing != Op::kCount) platform.Fail({c.failing, "", c.after});
    if (c.signal != 0) platform.Interrupt(c.signal, c.after);
    EXPECT_EQ(RunInMemory(platform, c.arguments), c.signal != 0 ? 128 + c.signal : 1);
    EXPECT_EQ(platform.Output(), "");
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    EXPECT_EQ(OutputFiles(platform), c.files);
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
