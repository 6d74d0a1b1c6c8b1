// Nothing of the user's is lost, whatever the options: outputs never write
// into an existing file, never over the package being read, temporary files
// never take a name someone else has, and a directory moved during the run
// cannot redirect what is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "example_package.h"
#include "expect_example_outputs.h"
#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Another name for an output's file keeps what it held: the output is a new
// file, whether the old one is replaced by a rename (part 3's texts) or made
// anew.
TEST(OutputSafety, ForceNeverWritesIntoAnotherNameOfTheFile) {
  const ExamplePackage example = MakeExamplePackage();
  for (const std::string name : {"words.xml", "words.da0", "words.da2", "words.da3"}) {
    SCOPED_TRACE(name);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    platform.AddDirectory("words");
    platform.AddFile("victim", AsBytes("precious"));
    platform.AddLink("victim", "words/" + name);
    EXPECT_EQ(RunInMemory(platform, {"-q", "-f", "words.dic"}), 0) << platform.ErrorOutput();
    EXPECT_EQ(platform.FileText("victim"), "precious");
    ExpectExampleOutputs(platform, "/words", "words");
    ExpectReleased(platform);
  }
}

// The package under one of its own output names, or linked there, is refused
// before anything is made, and stays as it was.
TEST(OutputSafety, RefusesToReplaceItsOwnPackage) {
  const ExamplePackage example = MakeExamplePackage();
  struct Case {
    std::string package;
    std::string linkedAs;  // another name of the package's file, or ""
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"o/o.da1", "", {"-f", "o/o.da1", "o"}},
      {"p/p.xml", "", {"-f", "p/p.xml", "p"}},
      {"p/p.da3", "", {"-f", "-r", "p/p.da3", "p"}},
      {"words.dic", "words/words.da0", {"-f", "words.dic"}},
      {"words.dic", "out/words/words.da3", {"-f", "-d", "out", "words.dic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    MemoryPlatform platform;
    platform.AddFile(c.package, example.built.bytes);
    if (!c.linkedAs.empty()) {
      platform.AddDirectory(fs::path(c.linkedAs).parent_path().parent_path().string());
      platform.AddDirectory(fs::path(c.linkedAs).parent_path().string());
      platform.AddLink(c.package, c.linkedAs);
    }
    const std::vector<std::string> before = platform.Files();
    EXPECT_EQ(RunInMemory(platform, c.arguments), 1);
    EXPECT_EQ(platform.ErrorOutput(),
              "vorlex: " + c.package + ": Output would replace the source file\n");
    EXPECT_EQ(platform.FileBytes(c.package), example.built.bytes);
    EXPECT_EQ(platform.Files(), before);
    ExpectReleased(platform);
  }
}

// The converted word list is written under a name that nobody else's file
// has, and a user's own files of likely names are left alone.
TEST(OutputSafety, TemporaryNamesNeverTakeAnotherFile) {
  const ExamplePackage example = MakeExamplePackage();
  MemoryPlatform platform;
  platform.AddFile("words.dic", example.built.bytes);
  platform.AddDirectory("words");
  for (const char* name : {"words/words.tmp", "words/vorlex-00000001.tmp"}) {
    platform.AddFile(name, AsBytes("mine"));
  }
  EXPECT_EQ(RunInMemory(platform, {"-q", "-f", "words.dic"}), 0) << platform.ErrorOutput();
  EXPECT_EQ(platform.FileText("words/words.tmp"), "mine");
  EXPECT_EQ(platform.FileText("words/vorlex-00000001.tmp"), "mine");
  ExpectExampleOutputs(platform, "/words", "words");
  EXPECT_EQ(platform.Files().size(), 8u);  // the package, two of the user's, five outputs
  ExpectReleased(platform);
}

// Once the directory is open its name no longer matters: moved away and
// replaced by another, it still receives every file, and the new one none.
TEST(OutputSafety, ADirectorySwappedDuringTheRunKeepsItsFiles) {
  const ExamplePackage example = MakeExamplePackage();
  for (const bool raw : {false, true}) {
    SCOPED_TRACE(raw ? "raw" : "converted");
    MemoryPlatform platform;
    platform.AddFile("w.dic", example.built.bytes);
    bool swapped = false;
    platform.OnCreate([&](const std::string& path) {
      if (path != "/out/out.da0" || swapped) return;
      swapped = true;
      platform.MoveDirectory("/out", "/out.old");
      platform.AddDirectory("/out");
    });
    std::vector<std::string> arguments = {"-q", "w.dic", "out"};
    if (raw) arguments.push_back("-r");
    EXPECT_EQ(RunInMemory(platform, arguments), 0) << platform.ErrorOutput();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(platform.Files(),
              (std::vector<std::string>{"/out.old/out.da0", "/out.old/out.da1", "/out.old/out.da2",
                                        "/out.old/out.da3", "/out.old/out.xml", "/w.dic"}));
    EXPECT_EQ(platform.FileText("/out.old/out.da3"),
              raw ? AsString(PartOf(example.stream, kExamplePartSizes, 3)) : example.wordsUtf8);
    ExpectReleased(platform);
  }
}

// Through the binary, on a real file system: natively and, where configured,
// as vorlex.exe under wine.
class OutputSafetyOnDisk : public ::testing::TestWithParam<const VorlexRunner*> {
 protected:
  void SetUp() override {
    WriteFileBytes(dir() / "good.dic", AsString(example_.built.bytes));
  }
  const fs::path& dir() const { return temp_.path(); }
  BinaryRun Vorlex(const std::vector<std::string>& arguments) const {
    return GetParam()->Run(arguments, dir());
  }
  std::string Part(int k) const { return AsString(PartOf(example_.stream, kExamplePartSizes, k)); }
  // The word list's texts as the runner's vorlex writes them.
  std::string Words() const {
    return GetParam()->windows()
               ? "mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot "
               : example_.wordsUtf8;
  }

  ExamplePackage example_ = MakeExamplePackage();
  TemporaryDirectory temp_;
};

INSTANTIATE_TEST_SUITE_P(Runners, OutputSafetyOnDisk, ::testing::ValuesIn(AllRunners()),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(OutputSafetyOnDisk, AHardLinkKeepsItsContents) {
  WriteFileBytes(dir() / "victim", "precious\n");
  fs::create_directory(dir() / "y");
  fs::create_hard_link(dir() / "victim", dir() / "y" / "y.da0");
  fs::create_hard_link(dir() / "victim", dir() / "y" / "y.da3");
  const BinaryRun run = Vorlex({"-q", "-f", "good.dic", "y"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes(dir() / "victim"), "precious\n");
  EXPECT_EQ(ReadFileBytes(dir() / "y" / "y.da0"), Part(0));
  EXPECT_EQ(ReadFileBytes(dir() / "y" / "y.da3"), Words());
  EXPECT_EQ(fs::hard_link_count(dir() / "victim"), 1u);
}

TEST_P(OutputSafetyOnDisk, APackageAmongItsOutputsStaysWhole) {
  fs::create_directory(dir() / "o");
  fs::copy_file(dir() / "good.dic", dir() / "o" / "o.da1");
  fs::create_directory(dir() / "p");
  fs::create_hard_link(dir() / "good.dic", dir() / "p" / "p.xml");
  for (const auto& [package, output] :
       {std::pair{"o/o.da1", "o"}, std::pair{"good.dic", "p"}}) {
    SCOPED_TRACE(package);
    const BinaryRun run = Vorlex({"-f", package, output});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              std::string("vorlex: ") + package + ": Output would replace the source file\n");
    EXPECT_EQ(ReadFileBytes(dir() / package), AsString(example_.built.bytes));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir() / output), fs::directory_iterator()), 1);
  }
}

// A run's later package whose directory an earlier one wrote is refused,
// however its name is spelt: under wine, as on Windows, names that differ
// only in case are one directory.
TEST_P(OutputSafetyOnDisk, ARunNeverWritesTwoPackagesIntoOneDirectory) {
  fs::create_directory(dir() / "sub");
  fs::copy_file(dir() / "good.dic", dir() / "sub" / "good.dic");
  fs::copy_file(dir() / "good.dic", dir() / "GOOD.dic");
  const std::string separator = GetParam()->windows() ? "\\" : "/";
  std::vector<std::pair<std::string, std::string>> cases = {{"sub/good.dic", "good"}};
  if (GetParam()->windows()) cases.emplace_back("GOOD.dic", "GOOD");
  for (const auto& [second, spelt] : cases) {
    SCOPED_TRACE(second);
    fs::remove_all(dir() / "dd");
    const BinaryRun run = Vorlex({"-q", "-f", "-d", "dd", "good.dic", second});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "vorlex: " + second + ": dd" + separator + spelt +
                              ": Directory already holds the output of good.dic from this run\n");
    EXPECT_EQ(ReadFileBytes(dir() / "dd" / "good" / "good.da3"), Words());
  }
}

// Two runs of different packages forced into one directory at once: one
// holds it and the other fails at once, never both succeed over a mixed set.
// Each run takes long enough (large parts, many blocks) that the two
// overlap in most trials, natively and under wine alike.
TEST_P(OutputSafetyOnDisk, ConcurrentRunsOfTwoPackagesNeverMixTheirOutputs) {
  const std::string packages[] = {"one.dic", "two.dic"};
  // Parts 0 to 2 as they are stored, part 3 as its texts: ASCII, the same
  // bytes in any character set.
  std::string parts[2][4];
  for (int p = 0; p < 2; ++p) {
    PackageLayout layout;
    layout.blockSize = 0x10000;
    layout.stream = PatternBytes(3u << 20, 11 + p);
    Bytes words;
    for (int i = 0; words.size() < (3u << 20); ++i) {
      const std::string word = "w" + std::to_string(p) + "-" + std::to_string(i);
      AppendWordRecord(words, std::u16string(word.begin(), word.end()));
      parts[p][3] += word;
    }
    layout.stream.insert(layout.stream.end(), words.begin(), words.end());
    layout.partSize = {1u << 20, 1u << 20, 1u << 20, static_cast<uint32_t>(words.size())};
    for (int k = 0; k < 3; ++k) parts[p][k] = AsString(PartOf(layout.stream, layout.partSize, k));
    WriteFileBytes(dir() / packages[p], AsString(WritePackage(layout).bytes));
  }
  fs::create_directory(dir() / "co");
  // Natively the runs meet in most trials (a refusal shows they did); under
  // wine the start of each process varies more than a run lasts, so they
  // meet in some only, and the trials there go on until they have met once.
  const bool wine = GetParam()->windows();
  const int trials = wine ? 4 : 20;
  const int mostTrials = wine ? 40 : trials;
  int refused = 0;
  for (int trial = 0; trial < mostTrials && (trial < trials || refused == 0); ++trial) {
    SCOPED_TRACE(trial);
    BinaryRun runs[2];
    std::thread second([&] { runs[1] = Vorlex({"-q", "-f", packages[1], "co"}); });
    runs[0] = Vorlex({"-q", "-f", packages[0], "co"});
    second.join();
    // The set is whole, and of a run that succeeded: the later one when
    // both did, one after the other.
    int whole = -1;
    for (int p = 0; p < 2; ++p) {
      bool all = true;
      for (int k = 0; k < 4; ++k) {
        all &= ReadFileBytes(dir() / "co" / ("co.da" + std::to_string(k))) == parts[p][k];
      }
      if (all) whole = p;
    }
    ASSERT_NE(whole, -1);
    EXPECT_EQ(runs[whole].status, 0);
    for (int p = 0; p < 2; ++p) {
      if (runs[p].status == 0) {
        EXPECT_EQ(runs[p].errors, "");
      } else {
        ++refused;
        EXPECT_EQ(runs[p].errors,
                  "vorlex: " + packages[p] + ": co: Directory is in use by another run\n");
      }
    }
  }
  // Otherwise the runs never met, and nothing was shown.
  EXPECT_GT(refused, 0);
}

// Runs racing into one directory each end with whole files of their own, or
// fail; the converted word list is never left as the raw part by a run that
// says it succeeded.
TEST(OutputSafetyNative, ConcurrentForcedRunsLeaveWholeFiles) {
  const TemporaryDirectory temp;
  const auto dir = [&temp]() -> const fs::path& { return temp.path(); };
  Bytes words;
  std::string converted;
  for (int i = 0; words.size() < (8u << 20); ++i) {
    const std::u16string text = u"word" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    AppendWordRecord(words, text);
    converted += "word" + std::string(1, static_cast<char>('a' + i % 26));
  }
  PackageLayout layout;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  WriteFileBytes(dir() / "big.dic", AsString(WritePackage(layout).bytes));
  fs::create_directory(dir() / "cc");
  for (int trial = 0; trial < 5; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
      const pid_t child = ::fork();
      if (child == 0) {
        if (::chdir(dir().c_str()) != 0) ::_exit(126);
        // The run that finds the directory held says so; not the test's to show.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet < 0 || ::dup2(quiet, 2) < 0) ::_exit(126);
        ::execl(VORLEX_BINARY, "vorlex", "-q", "-f", "big.dic", "cc", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      children.push_back(child);
    }
    int succeeded = 0;
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++succeeded;
    }
    if (succeeded > 0) {
      EXPECT_TRUE(ReadFileBytes(dir() / "cc" / "cc.da3") == converted);
    }
    EXPECT_TRUE(TemporaryFilesIn(dir() / "cc").empty());
  }
}

}  // namespace
}  // namespace vorlex::testing
