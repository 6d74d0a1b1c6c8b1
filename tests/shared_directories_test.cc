// One output directory never ends up holding two packages' outputs: not two
// of one run's packages, not two runs at once, not a forced run's new files
// beside an earlier run's old ones.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "example_package.h"
#include "expect_example_outputs.h"
#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

// A second package whose every output differs from the example's.
struct OtherPackage {
  Bytes bytes;
  std::string xmlUtf8;
  Bytes parts[3];
  std::string wordsUtf8;
};

OtherPackage MakeOtherPackage() {
  OtherPackage other;
  PackageLayout layout;
  layout.stream = PatternBytes(0x90, 7);
  for (int k = 0; k < 3; ++k) other.parts[k] = Slice(layout.stream, 0x30 * k, 0x30);
  AppendWordRecord(layout.stream, u"other");
  layout.partSize = {0x30, 0x30, 0x30, static_cast<uint32_t>(layout.stream.size() - 0x90)};
  layout.xml = Utf16Le(u"<o/>");
  other.bytes = WritePackage(layout).bytes;
  other.xmlUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><o/>";
  other.wordsUtf8 = "other";
  return other;
}

// The options form drops the last extension only; the classic form cuts at
// the first dot, as it always has.
TEST(SharedDirectories, PackagesToldApartBeforeTheirExtensionGetDirectoriesOfTheirOwn) {
  const ExamplePackage example = MakeExamplePackage();
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"-q", "-d", "dd", "en-ru.v1.dic", "en-ru.v2.dic"},
       {"/dd/en-ru.v1/en-ru.v1.da3", "/dd/en-ru.v2/en-ru.v2.da3"}},
      {{"-q", "en-ru.v1.dic"}, {"/en-ru.v1/en-ru.v1.da3"}},
      {{"en-ru.v1.dic"}, {"/en-ru/en-ru.da3"}},
      {{"en-ru.v1.dic", "/raw"}, {"/en-ru/en-ru.da3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    MemoryPlatform platform;
    platform.AddFile("en-ru.v1.dic", example.built.bytes);
    platform.AddFile("en-ru.v2.dic", example.built.bytes);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 0) << platform.ErrorOutput();
    for (const std::string& file : c.files) EXPECT_TRUE(platform.HasFile(file)) << file;
    EXPECT_EQ(platform.Files().size(), 2 + 5 * c.files.size());
  }
}

// A later package whose directory an earlier one of the same run wrote is
// refused, with or without -f, naming the earlier one; the earlier outputs
// stay whole and the packages after it are still extracted.
TEST(SharedDirectories, OneRunNeverWritesTwoPackagesIntoOneDirectory) {
  const ExamplePackage example = MakeExamplePackage();
  const OtherPackage other = MakeOtherPackage();
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::string refused =
      ": Directory already holds the output of a.dic from this run\n";
  const Case cases[] = {
      {{"-q", "-d", "dd", "a.dic", "sub/a.dic", "b.dic"},
       "vorlex: sub/a.dic: dd/a" + refused},
      {{"-q", "-f", "-d", "dd", "a.dic", "sub/a.dic", "b.dic"},
       "vorlex: sub/a.dic: dd/a" + refused},
      {{"-q", "-f", "-d", "dd", "a.dic", "b.dic", "a.dic"}, "vorlex: a.dic: dd/a" + refused},
      {{"-q", "-f", "-r", "-d", "dd/.", "a.dic", "sub/a.dic", "b.dic"},
       "vorlex: sub/a.dic: dd/./a" + refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    MemoryPlatform platform;
    platform.AddFile("a.dic", example.built.bytes);
    platform.AddFile("sub/a.dic", other.bytes);
    platform.AddFile("b.dic", example.built.bytes);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 1);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    const bool raw = c.arguments[2] == "-r";
    if (raw) {
      EXPECT_EQ(platform.FileBytes("/dd/a/a.da3"), PartOf(example.stream, kExamplePartSizes, 3));
    } else {
      ExpectExampleOutputs(platform, "/dd/a", "a");
    }
    EXPECT_EQ(platform.FileText("/dd/a/a.xml"), example.xmlUtf8);
    EXPECT_TRUE(platform.HasFile("/dd/b/b.da3"));
    EXPECT_EQ(platform.Files().size(), 3u + 10u);
    ExpectReleased(platform);
  }
  // A directory that was there before the run, and that no package of it
  // wrote, is only an existing directory.
  MemoryPlatform platform;
  platform.AddFile("a.dic", example.built.bytes);
  platform.AddDirectory("dd/a");
  EXPECT_EQ(RunInMemory(platform, {"-q", "-d", "dd", "a.dic"}), 1);
  EXPECT_EQ(platform.ErrorOutput(),
            "vorlex: a.dic: dd/a: Directory already exists (-f extracts into it; -d DIR into a "
            "new directory inside DIR)\n");
}

// A second run into a directory that a run holds fails at once and touches
// nothing there: here the second starts while the first writes its first
// data part, on the same system.
TEST(SharedDirectories, ASecondRunIntoAHeldDirectoryFailsAtOnce) {
  const ExamplePackage example = MakeExamplePackage();
  const OtherPackage other = MakeOtherPackage();
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "-f" : "new directory");
    MemoryPlatform platform;
    platform.AddFile("a.dic", example.built.bytes);
    platform.AddFile("b.dic", other.bytes);
    if (force) platform.AddDirectory("co");
    int second = -1;
    platform.OnCreate([&](const std::string& path) {
      if (path != "/co/co.da0" || second != -1) return;
      second = RunInMemory(platform, {"-q", "-f", "b.dic", "co"});
    });
    std::vector<std::string> first = {"-q", "a.dic", "co"};
    if (force) first.insert(first.begin(), "-f");
    EXPECT_EQ(RunInMemory(platform, first), 0) << platform.ErrorOutput();
    EXPECT_EQ(second, 1);
    EXPECT_EQ(platform.ErrorOutput(), "vorlex: b.dic: co: Directory is in use by another run\n");
    ExpectExampleOutputs(platform, "/co", "co");
    ExpectReleased(platform);

    // Released with the run: the next one takes it.
    platform.OnCreate([](const std::string&) {});
    EXPECT_EQ(RunInMemory(platform, {"-q", "-f", "b.dic", "co"}), 0) << platform.ErrorOutput();
    EXPECT_EQ(platform.FileText("/co/co.da3"), other.wordsUtf8);
  }
}

// A lock that fails for another reason is reported with the system's words,
// in each form, before anything is written.
TEST(SharedDirectories, AFailedLockStopsTheRunBeforeAnyOutput) {
  const ExamplePackage example = MakeExamplePackage();
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {{"-q", "a.dic", "co"}, "", "vorlex: a.dic: co: Cannot lock directory (Permission denied)\n"},
      {{"a.dic", "co"}, "\nERROR: Cannot lock directory!\nERROR=13\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    MemoryPlatform platform;
    platform.AddFile("a.dic", example.built.bytes);
    platform.Fail({Op::kLockDirectory, "co"});
    EXPECT_EQ(RunInMemory(platform, c.arguments), 1);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    EXPECT_TRUE(platform.Output().ends_with(c.output)) << platform.Output();
    EXPECT_EQ(platform.Files(), std::vector<std::string>{"/a.dic"});
    ExpectReleased(platform);
  }
}

// An earlier run's outputs go before a forced run writes anything, so that
// one stopped anywhere leaves what it would have left in a new directory,
// and the user's other files stay.
TEST(SharedDirectories, AForcedRunStoppedHalfwayLeavesNoneOfAnEarlierRunsOutputs) {
  const OtherPackage other = MakeOtherPackage();
  for (const RunStage stage : {RunStage::kOutputsPrepared, RunStage::kXmlWritten,
                               RunStage::kDirectoryRead}) {
    SCOPED_TRACE(static_cast<int>(stage));
    MemoryPlatform fresh;
    fresh.AddFile("b.dic", other.bytes);
    fresh.Interrupt(SIGINT, stage);
    EXPECT_EQ(RunInMemory(fresh, {"-q", "b.dic", "co"}), 128 + SIGINT);

    // An earlier run's whole set, and a file of the user's.
    MemoryPlatform platform;
    platform.AddFile("b.dic", other.bytes);
    for (const char* name : {"co.xml", "co.da0", "co.da1", "co.da2", "co.da3"}) {
      platform.AddFile(std::string("co/") + name, {'o', 'l', 'd'});
    }
    platform.AddFile("co/notes.txt", {'n'});
    platform.Interrupt(SIGINT, stage);
    EXPECT_EQ(RunInMemory(platform, {"-q", "-f", "b.dic", "co"}), 128 + SIGINT);

    std::vector<std::string> expected = fresh.Files();
    expected.push_back("/co/notes.txt");
    EXPECT_EQ(platform.Files(), expected);
    for (const std::string& file : fresh.Files()) {
      EXPECT_EQ(platform.FileBytes(file), fresh.FileBytes(file)) << file;
    }
  }
}

// An earlier output that cannot be removed fails the run as creating it
// would, naming it, before anything is written.
TEST(SharedDirectories, AnEarlierOutputThatStaysFailsTheForcedRun) {
  const ExamplePackage example = MakeExamplePackage();
  struct Case {
    std::string name;
    std::vector<std::string> options;
    std::string error;
  };
  const Case cases[] = {
      {"co.xml", {}, "Cannot create xml file"},
      {"co.da1", {}, "Cannot create data file"},
      {"co.da3", {}, "Cannot create dat3 file"},
      {"co.da3", {"-r"}, "Cannot create data file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("a.dic", example.built.bytes);
    ASSERT_EQ(RunInMemory(platform, {"-q", "a.dic", "co"}), 0);
    platform.Fail({Op::kRemove, "/co/" + c.name});
    std::vector<std::string> arguments = {"-q", "-f", "a.dic", "co"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(RunInMemory(platform, arguments), 1);
    EXPECT_EQ(platform.ErrorOutput(),
              "vorlex: a.dic: co/" + c.name + ": " + c.error + " (Permission denied)\n");
    EXPECT_TRUE(platform.HasFile("/co/" + c.name));
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
