// A signal stops the run at its next block or piece of the XML section: the
// message is the usual kind, the status is 128 plus the signal, files already
// complete stay and incomplete ones (the XML file, the word list's temporary
// file) go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "example_package.h"
#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

// Only a word list, over two blocks.
Bytes TwoBlockWordList() {
  Bytes words;
  const std::u16string word(20, u'\u8a9e');
  for (int i = 0; i < 100; ++i) AppendWordRecord(words, word);  // 4800 bytes
  PackageLayout layout;
  layout.blockSize = 0x1000;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  layout.xml = Utf16Le(u"<x/>");
  return WritePackage(layout).bytes;
}

// Only an XML section of two pieces or more.
Bytes LargeXml() {
  PackageLayout layout;
  layout.stream = Bytes(16, 0);
  layout.xml = Utf16Le(u"<x>" + std::u16string(600000, u'a') + u"</x>");
  return WritePackage(layout).bytes;
}

// An XML section whose root element starts only in its second piece.
Bytes RootInTheSecondPiece() {
  PackageLayout layout;
  layout.stream = Bytes(16, 0);
  layout.xml = Utf16Le(u"<!--" + std::u16string(600000, u'a') + u"--><x name=\"late\"/>");
  return WritePackage(layout).bytes;
}

TEST(Interruption, StopsAtTheNextBlockOrPieceAndRemovesWhatIsIncomplete) {
  const ExamplePackage example = MakeExamplePackage();
  const Bytes wordList = TwoBlockWordList();
  struct Case {
    const char* name;
    Bytes package;
    int signal;
    RunStage after;  // the signal comes at the nth check after this stage
    long nth;
    std::string output;  // after the banner
    std::map<std::string, Bytes> files;  // all that /w holds
  };
  const Case cases[] = {
      {"first block", example.built.bytes, SIGINT, RunStage::kDirectoryRead, 1,
       ProgressTo(10) + "\nERROR: Interrupted!\n",
       {{"w.xml", Bytes(example.xmlUtf8.begin(), example.xmlUtf8.end())}, {"w.da0", {}}}},
      {"second block of the word list", wordList, SIGTERM, RunStage::kPart2Finished, 2,
       ProgressTo(20) + "\nERROR: Interrupted!\n",
       {{"w.xml", Bytes{'<', 'x', '/', '>'}}, {"w.da0", {}}, {"w.da1", {}}, {"w.da2", {}}}},
      {"second piece of the XML section", LargeXml(), SIGINT, RunStage::kOutputsPrepared, 1,
       ProgressTo(2) + "\nERROR: Interrupted!\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("w.dic", c.package);
    platform.Interrupt(c.signal, c.after, c.nth);
    EXPECT_EQ(RunInMemory(platform, {"w.dic"}), 128 + c.signal);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    std::map<std::string, Bytes> files;
    for (const std::string& path : platform.Files()) {
      if (path.starts_with("/w/")) files[path.substr(3)] = platform.FileBytes(path);
    }
    EXPECT_EQ(files, c.files);
    ExpectReleased(platform);
  }
}

TEST(Interruption, EndsAMultiPackageRunAtThePackageItStopped) {
  const Bytes package = MakeExamplePackage().built.bytes;
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
    std::string output;
  };
  const Case cases[] = {
      {{"-d", "out", "a.dic", "b.dic"}, "vorlex: a.dic: Interrupted\n", ""},
      {{"-t", "a.dic", "b.dic"}, "vorlex: a.dic: Interrupted\n", ""},
      {{"-l", "a.dic", "b.dic"}, "vorlex: a.dic: Interrupted\n", ""},
      {{"-p", "words", "a.dic"}, "vorlex: a.dic: Interrupted\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    MemoryPlatform platform;
    platform.AddFile("a.dic", package);
    platform.AddFile("b.dic", package);
    platform.Interrupt(SIGHUP);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 128 + SIGHUP);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    EXPECT_EQ(platform.Output(), c.output);
    EXPECT_FALSE(platform.HasDirectory("/out/b"));
    ExpectReleased(platform);
  }
}

// A signal that comes once a package is unpacked stops the run before the
// next one is touched: nothing of it is made.
TEST(Interruption, EndsAMultiPackageRunBeforeTheNextPackage) {
  const Bytes package = MakeExamplePackage().built.bytes;
  struct Case {
    std::vector<std::string> arguments;
    std::string output;  // the first package's
  };
  const Case cases[] = {
      {{"-d", "out", "a.dic", "b.dic"}, "a.dic: extracted to out/a\n"},
      {{"-t", "a.dic", "b.dic"}, "a.dic: OK\n"},
      {{"-t", "--json", "a.dic", "b.dic"},
       "{\"package\":\"a.dic\",\"ok\":true,\"words\":1,\"words_lost\":0,"
       "\"word_characters_lost\":0,\"xml_characters_lost\":0,\"damaged\":[]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    MemoryPlatform platform;
    platform.AddFile("a.dic", package);
    platform.AddFile("b.dic", package);
    platform.Interrupt(SIGINT, RunStage::kUnpacked);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 128 + SIGINT);
    EXPECT_EQ(platform.ErrorOutput(), "vorlex: b.dic: Interrupted\n");
    EXPECT_EQ(platform.Output(), c.output);
    EXPECT_TRUE(platform.HasFile("/out/a/a.da3") || c.arguments[0] != "-d");
    EXPECT_FALSE(platform.HasDirectory("/out/b"));
    EXPECT_EQ(platform.ReadOffsets("b.dic").size(), 0u);
    ExpectReleased(platform);
  }
}

// -l reads the XML section for the dictionary's name; a signal that comes
// meanwhile ends the run there, not just the name.
TEST(Interruption, ListingStopsWhileTheXmlSectionIsRead) {
  const struct {
    const char* name;
    Bytes package;
    int signal;
  } cases[] = {
      {"between two pieces", RootInTheSecondPiece(), SIGTERM},
      {"during the only piece", MakeExamplePackage().built.bytes, SIGINT},
  };
  for (const auto& c : cases) {
    for (const char* form : {"-l", "--json"}) {
      SCOPED_TRACE(std::string(c.name) + " " + form);
      MemoryPlatform platform;
      platform.AddFile("a.dic", c.package);
      platform.AddFile("b.dic", c.package);
      // The first check is the one before a.dic is opened.
      platform.Interrupt(c.signal, std::nullopt, 2);
      std::vector<std::string> arguments = {"-l", "a.dic", "b.dic"};
      if (std::string(form) == "--json") arguments.push_back(form);
      EXPECT_EQ(RunInMemory(platform, arguments), 128 + c.signal);
      // JSON tells of it in the package's object, as -t --json does.
      const bool json = std::string(form) == "--json";
      EXPECT_EQ(platform.ErrorOutput(), json ? "" : "vorlex: a.dic: Interrupted\n");
      EXPECT_EQ(platform.Output(),
                json ? "{\"package\":\"a.dic\",\"ok\":false,\"error\":\"Interrupted\","
                       "\"kind\":\"interrupted\",\"errno\":0}\n"
                     : "");
      ExpectReleased(platform);
    }
  }
}

TEST(Interruption, TheBinaryStopsOnEachSignal) {
  const ExamplePackage example = MakeExamplePackage();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "w.dic", AsString(example.built.bytes));
    const BinaryRun run =
        RunBinary(VORLEX_BINARY, {"w.dic"}, temp.path(), {.pendingSignal = signal});
    EXPECT_EQ(run.status, 128 + signal);
    EXPECT_EQ(run.output, kBannerText + ProgressTo(10) + "\nERROR: Interrupted!\n");
    EXPECT_EQ(ReadFileBytes(temp.path() / "w" / "w.xml"), example.xmlUtf8);
    EXPECT_FALSE(fs::exists(temp.path() / "w" / "w.da1"));
    EXPECT_TRUE(TemporaryFilesIn(temp.path() / "w").empty());
  }
}

// Starts vorlex with arguments in directory, its output thrown away, and
// kills it with SIGKILL after delay (or lets it end, for a negative one).
// Returns how long it ran.
std::chrono::steady_clock::duration RunAndKill(const fs::path& directory,
                                               const std::vector<std::string>& arguments,
                                               std::chrono::steady_clock::duration delay) {
  std::vector<char*> argv = {const_cast<char*>("vorlex")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(directory.c_str()) == 0) ::execv(VORLEX_BINARY, argv.data());
    ::_exit(127);
  }
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return std::chrono::steady_clock::now() - start;
}

// SIGKILL leaves no chance to clean up: the converted word list has no name
// until it is whole, so a run killed at any moment of it leaves no
// temporary file, and a words.da3 only once it holds every text.
TEST(Interruption, ARunKilledAnyTimeLeavesNoTemporaryFile) {
  Bytes words;
  for (int i = 0; words.size() < (12u << 20); ++i) {
    const std::string number = std::to_string(i);
    AppendWordRecord(words, u"слово " + std::u16string(number.begin(), number.end()));
  }
  PackageLayout layout;
  layout.blockSize = 0x10000;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  layout.xml = Utf16Le(u"<x/>");
  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "big.dic", AsString(WritePackage(layout).bytes));

  // A whole run, to spread the kills over.
  const auto whole = RunAndKill(temp.path(), {"-q", "big.dic", "whole"}, -std::chrono::seconds(1));
  const auto converted = fs::file_size(temp.path() / "whole" / "whole.da3");
  ASSERT_GT(converted, words.size() / 2);

  constexpr int kTrials = 30;
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::string name = "k" + std::to_string(trial);
    SCOPED_TRACE(name);
    RunAndKill(temp.path(), {"-q", "big.dic", name}, whole * (trial + 1) / (kTrials + 1));
    if (!fs::exists(temp.path() / name)) continue;
    std::set<std::string> outputs;
    for (const char* suffix : {".xml", ".da0", ".da1", ".da2", ".da3"}) outputs.insert(name + suffix);
    for (const auto& entry : fs::directory_iterator(temp.path() / name)) {
      EXPECT_EQ(outputs.count(entry.path().filename().string()), 1u) << entry.path();
    }
    if (fs::exists(temp.path() / name / (name + ".da3"))) {
      EXPECT_EQ(fs::file_size(temp.path() / name / (name + ".da3")), converted);
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
