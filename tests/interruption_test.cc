// A signal stops the run at its next block or piece of the XML section: the
// message is the usual kind, the status is 128 plus the signal, files already
// complete stay and incomplete ones (the XML file, the word list's temporary
// file) go.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>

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
       "\"word_characters_lost\":0,\"xml_characters_lost\":0}\n"},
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
                json ? "{\"package\":\"a.dic\",\"ok\":false,\"error\":\"Interrupted\"}\n" : "");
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

}  // namespace
}  // namespace vorlex::testing
