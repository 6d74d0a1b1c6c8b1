// "-" as a package: every options-form mode reads standard input as it reads
// a named package, copied to an unnamed temporary file unless it is a
// regular file; its failures, a signal while it is copied, the usage errors
// it brings, and a pipe named as a package. In memory, then through the
// built binary.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "example_package.h"
#include "expect_released.h"
#include "memory_run.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Small pieces, so that the copy takes several reads and writes.
constexpr size_t kPiece = 100;

TEST(StandardInput, EveryModeReadsItAsItReadsTheSamePackageByName) {
  const ExamplePackage example = MakeExamplePackage();
  const std::vector<std::vector<std::string>> commands = {
      {"-l", "words.dic"},          {"-l", "--json", "words.dic"},
      {"-t", "words.dic"},          {"-t", "--json", "words.dic"},
      {"-p", "xml", "words.dic"},   {"-p", "da1", "words.dic"},
      {"-p", "words", "words.dic"}, {"-f", "words.dic", "out"},
      {"-r", "words.dic", "out"},   {"--", "words.dic", "out"},
  };
  for (const std::vector<std::string>& byName : commands) {
    MemoryPlatform named;
    named.AddFile("words.dic", example.built.bytes);
    const int namedStatus = RunInMemory(named, byName);
    ASSERT_EQ(namedStatus, 0);
    std::vector<std::string> fromInput = byName;
    for (std::string& argument : fromInput) {
      if (argument == "words.dic") argument = "-";
    }
    for (const bool regularFile : {false, true}) {
      SCOPED_TRACE(fromInput[0] + " " + fromInput[1] + (regularFile ? " from a file" : " from a pipe"));
      MemoryPlatform platform;
      platform.SetStandardInput(example.built.bytes, regularFile, kPiece);
      EXPECT_EQ(RunInMemory(platform, fromInput), namedStatus);
      EXPECT_EQ(platform.Output(), Replaced(named.Output(), "words.dic", "-"));
      EXPECT_EQ(platform.ErrorOutput(), "");
      std::vector<std::string> written = named.Files();
      std::erase(written, "/words.dic");
      EXPECT_EQ(platform.Files(), written);
      for (const std::string& path : written) {
        EXPECT_EQ(platform.FileBytes(path), named.FileBytes(path)) << path;
      }
      // A regular file is read where it is, a pipe copied whole, once.
      EXPECT_EQ(platform.UnnamedTemporaries(), regularFile ? 0 : 1);
      EXPECT_EQ(platform.StandardInputLeft(), regularFile ? example.built.bytes.size() : 0u);
      ExpectReleased(platform);
    }
  }
}

TEST(StandardInput, AFailureWhileCopyingItHasItsOwnMessage) {
  const ExamplePackage example = MakeExamplePackage();
  const struct {
    const char* name;
    MemoryPlatform::Fault fault;
    int signalAtCheck = 0;  // a signal arrives before this check, once the fault is met
    std::string error;
    int status = 1;
  } cases[] = {
      {"standard input unusable", {Op::kOpen, MemoryPlatform::kStandardInputPath},
       0, "vorlex: -: Cannot read standard input (Permission denied)\n"},
      {"read fails", {Op::kRead, MemoryPlatform::kStandardInputPath, {}, 2},
       0, "vorlex: -: Cannot read standard input (Input/output error)\n"},
      {"no memory for the copy", {Op::kAllocate},
       0, "vorlex: -: Not enough memory (Cannot allocate memory)\n"},
      {"temporary file refused", {Op::kCreate, MemoryPlatform::kSpoolPath},
       0, "vorlex: -: Cannot create temporary file for standard input (Permission denied)\n"},
      {"temporary file full", {Op::kWrite, MemoryPlatform::kSpoolPath, {}, 3},
       0, "vorlex: -: Cannot write temporary file for standard input (No space left on device)\n"},
      // The read that a signal cut short is the signal's.
      {"read cut short by a signal", {Op::kRead, MemoryPlatform::kStandardInputPath},
       2, "vorlex: -: Interrupted\n", 128 + SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.SetStandardInput(example.built.bytes, false, kPiece);
    platform.Fail(c.fault);
    if (c.signalAtCheck != 0) platform.Interrupt(SIGINT, std::nullopt, c.signalAtCheck);
    EXPECT_EQ(RunInMemory(platform, {"-p", "words", "-"}), c.status);
    EXPECT_EQ(platform.ErrorOutput(), c.error);
    EXPECT_EQ(platform.Output(), "");
    ExpectReleased(platform);
  }
}

// Checked between pieces: the rest of the input is never read, and a run
// over several packages stops there.
TEST(StandardInput, ASignalStopsTheCopyBetweenPieces) {
  const ExamplePackage example = MakeExamplePackage();
  const struct {
    std::vector<std::string> arguments;
    int signalAtCheck;  // the copy's second: after the loop's over packages, if any
  } cases[] = {
      {{"-p", "words", "-"}, 2},
      {{"-t", "-", "words.dic"}, 3},
      {{"-", "out"}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    platform.SetStandardInput(example.built.bytes, false, kPiece);
    platform.Interrupt(SIGINT, std::nullopt, c.signalAtCheck);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 128 + SIGINT);
    EXPECT_EQ(platform.ErrorOutput(), "vorlex: -: Interrupted\n");
    EXPECT_EQ(platform.Output(), "");
    EXPECT_EQ(platform.StandardInputLeft(), example.built.bytes.size() - kPiece);
    EXPECT_FALSE(platform.HasDirectory("out"));
    ExpectReleased(platform);
  }
}

// The copy checks the head first and stops where the package ends, so that
// a stream of anything else, or a package with more after it, is not copied
// whole; what it keeps gives what the same bytes by name give.
TEST(StandardInput, CopiesNoMoreThanThePackageSpans) {
  const ExamplePackage example = MakeExamplePackage();
  const Bytes junk(1 << 20, 'y');
  auto followed = [&](Bytes bytes) {
    bytes.insert(bytes.end(), junk.begin(), junk.end());
    return bytes;
  };
  PackageLayout xmlLast;
  xmlLast.stream = example.stream;
  xmlLast.partSize = kExamplePartSizes;
  xmlLast.xml = example.xml;
  xmlLast.xmlAfterDirectory = true;
  const Bytes xmlLastPackage = WritePackage(xmlLast).bytes;
  Bytes noBlockSize = example.built.bytes;
  SetHeaderField(noBlockSize, kBlockSizeAt, 0, 0);
  const Bytes whole = example.built.bytes;

  const struct {
    const char* name;
    Bytes input;
    std::vector<std::string> arguments;
    size_t left;  // bytes of standard input never read
  } cases[] = {
      {"zero bytes", Bytes(1 << 20, 0), {"-t", "-"}, (1 << 20) - kHeaderSize},
      {"text", Bytes(1 << 20, 'y'), {"-l", "-"}, (1 << 20) - kHeaderSize},
      {"less than a head", Bytes(50, 'y'), {"-t", "-"}, 0},
      {"a package, then more", followed(whole), {"-t", "-"}, junk.size()},
      {"its words, then more", followed(whole), {"-p", "words", "-"}, junk.size()},
      {"XML after the blocks, then more", followed(xmlLastPackage), {"-p", "xml", "-"},
       junk.size()},
      // Without blocks to read, the package ends with its XML section.
      {"no block size, then more", followed(noBlockSize), {"-p", "xml", "-"},
       noBlockSize.size() - (example.built.xmlOffset + example.xml.size()) + junk.size()},
      {"a package cut short", Bytes(whole.begin(), whole.end() - 10), {"-t", "-"}, 0},
      {"listed when cut short", Bytes(whole.begin(), whole.end() - 10), {"-l", "-"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform named;
    named.AddFile("p.dic", c.input);
    std::vector<std::string> byName = c.arguments;
    byName.back() = "p.dic";
    const int status = RunInMemory(named, byName);

    MemoryPlatform platform;
    platform.SetStandardInput(c.input, false, 1 << 16);
    EXPECT_EQ(RunInMemory(platform, c.arguments), status);
    EXPECT_EQ(platform.Output(), Replaced(named.Output(), "p.dic", "-"));
    EXPECT_EQ(platform.ErrorOutput(), Replaced(named.ErrorOutput(), "p.dic", "-"));
    EXPECT_EQ(platform.StandardInputLeft(), c.left);
    ExpectReleased(platform);
  }
}

TEST(StandardInput, UsageErrorsReadNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"-l", "-", "words.dic", "-"}, "'-' given twice (standard input can be read only once)"},
      {{"-t", "--", "-", "-"}, "'-' given twice (standard input can be read only once)"},
      {{"-"}, "'-' needs an output directory: vorlex [options] - OUTPUT_DIR"},
      {{"-f", "-"}, "'-' needs an output directory: vorlex [options] - OUTPUT_DIR"},
      {{"-d", "out", "words.dic", "-"},
       "'-' needs an output directory: vorlex [options] - OUTPUT_DIR"},
      {{"-f", "words.dic", "-"},
       "'-' cannot be the output directory (write './-' for a directory of that name)"},
      {{"-", "-"}, "'-' cannot be the output directory (write './-' for a directory of that name)"},
      {{"-p", "xml", "-", "-"}, "extra operand '-'"},
      // Not the classic form: that knows no "-".
      {{"words.dic", "-"},
       "'-' cannot be the output directory (write './-' for a directory of that name)"},
  };
  const Bytes input = MakeExamplePackage().built.bytes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    MemoryPlatform platform;
    platform.AddFile("words.dic", input);
    platform.SetStandardInput(input);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 2);
    EXPECT_EQ(platform.ErrorOutput(),
              "vorlex: " + c.error + "\nTry 'vorlex --help' for more information.\n");
    EXPECT_EQ(platform.Output(), "");
    EXPECT_EQ(platform.StandardInputLeft(), input.size());
    EXPECT_EQ(platform.Files(), std::vector<std::string>{"/words.dic"});
  }
}

// "-" after "--" is still standard input; a file of that name is "./-".
TEST(StandardInput, AFileNamedDashIsReachedByAPath) {
  const ExamplePackage example = MakeExamplePackage();
  MemoryPlatform platform;
  platform.AddFile("-", example.built.bytes);
  platform.SetStandardInput(Bytes(10, 'x'));
  EXPECT_EQ(RunInMemory(platform, {"-t", "./-", "--", "-"}), 1);
  EXPECT_EQ(platform.Output(), "./-: OK\n");
  EXPECT_EQ(platform.ErrorOutput(), "vorlex: -: Not a dictionary package\n");
  ExpectReleased(platform);
}

TEST(StandardInput, APipeNamedAsAPackageIsRefusedWithAdvice) {
  const std::string advice = "vorlex: fifo: Not a regular file; use '-' to read a package from a pipe\n";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-l", "fifo"}, {"-t", "--json", "fifo"}, {"-p", "words", "fifo"},
        {"-f", "fifo", "out"}, {"-d", "d", "fifo"}}) {
    SCOPED_TRACE(arguments[0]);
    MemoryPlatform platform;
    platform.AddPipe("fifo");
    EXPECT_EQ(RunInMemory(platform, arguments), 1);
    if (arguments[1] == "--json") {
      EXPECT_EQ(platform.Output(),
                "{\"package\":\"fifo\",\"ok\":false,\"error\":\"Not a regular file; use '-' to "
                "read a package from a pipe\",\"kind\":\"package_not_seekable\",\"errno\":0,"
                "\"damaged\":[]}\n");
    } else {
      EXPECT_EQ(platform.ErrorOutput(), advice);
    }
    ExpectReleased(platform);
  }
  // The classic form fails to open it as it always has, with the system's
  // code.
  MemoryPlatform platform;
  platform.AddPipe("fifo");
  EXPECT_EQ(RunInMemory(platform, {"fifo"}), 1);
  EXPECT_TRUE(platform.Output().ends_with(
      "Extracting......  0%\nERROR: Cannot open source file!\nERROR=" + std::to_string(ESPIPE) +
      "\n"))
      << platform.Output();
  EXPECT_EQ(platform.ErrorOutput(), "");
}

}  // namespace
}  // namespace vorlex::testing

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

// The built binary with "-": fed through a real pipe or redirected from a
// file, against the same run on the package by name.
class StandardInputBinary : public ::testing::TestWithParam<const VorlexRunner*> {
 protected:
  void SetUp() override { WriteFileBytes(dir() / "words.dic", package_); }
  const fs::path& dir() const { return temp_.path(); }
  BinaryRun Vorlex(const std::vector<std::string>& arguments, RunOptions options = {}) const {
    return GetParam()->Run(arguments, dir(), options);
  }

  const std::string package_ = AsString(MakeExamplePackage().built.bytes);
  TemporaryDirectory temp_;
};

INSTANTIATE_TEST_SUITE_P(Runners, StandardInputBinary, ::testing::ValuesIn(AllRunners()),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(StandardInputBinary, GivesWhatTheSamePackageByNameGives) {
  const struct {
    std::vector<std::string> arguments;
    bool redirected;  // "< words.dic" rather than a pipe
  } cases[] = {
      {{"-p", "words", "-"}, false},
      {{"-p", "da1", "-"}, true},
      {{"-l", "-"}, true},
      {{"-l", "-"}, false},
      {{"-t", "-"}, false},
      {{"-t", "--json", "-"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.redirected ? " < words.dic" : " from a pipe"));
    std::vector<std::string> byName = c.arguments;
    byName.back() = "words.dic";
    const BinaryRun named = Vorlex(byName);
    ASSERT_EQ(named.status, 0) << named.errors;
    const BinaryRun run = Vorlex(c.arguments, c.redirected ? RunOptions{.inputFile = "words.dic"}
                                                          : RunOptions{.input = package_});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output, Replaced(named.output, "words.dic", "-"));
  }
}

TEST_P(StandardInputBinary, ExtractsFromAPipeIntoTheGivenDirectory) {
  ASSERT_EQ(Vorlex({"words.dic", "named"}).status, 0);
  const BinaryRun run = Vorlex({"-", "piped"}, {.input = package_});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  for (const char* suffix : {".xml", ".da0", ".da1", ".da2", ".da3"}) {
    EXPECT_EQ(ReadFileBytes(dir() / "piped" / (std::string("piped") + suffix)),
              ReadFileBytes(dir() / "named" / (std::string("named") + suffix)))
        << suffix;
  }
}

// The copy goes to TMPDIR as a file without a name: nothing is there after
// a run, a failed one, or one a signal stopped.
TEST(StandardInputNative, LeavesNoTemporaryFile) {
  TemporaryDirectory temp;
  const fs::path spool = temp.path() / "tmp";
  fs::create_directory(spool);
  const std::string package = AsString(MakeExamplePackage().built.bytes);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string errors;
    int signal = 0;
  } cases[] = {
      {"success", {"-p", "words", "-"}, package, 0, ""},
      {"not a package", {"-t", "-"}, std::string(500, 'x'), 1,
       "vorlex: -: Not a dictionary package\n"},
      {"interrupted", {"-p", "words", "-"}, package, 128 + SIGINT, "vorlex: -: Interrupted\n",
       SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BinaryRun run =
        NativeRunner().Run(c.arguments, temp.path(),
                           {.pendingSignal = c.signal,
                            .input = c.input,
                            .environment = {{"TMPDIR", spool.string()}}});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_TRUE(fs::is_empty(spool));
  }
  // A TMPDIR that is not there is the copy's failure, named as such.
  const BinaryRun run = NativeRunner().Run(
      {"-l", "-"}, temp.path(),
      {.input = package, .environment = {{"TMPDIR", (temp.path() / "none").string()}}});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "vorlex: -: Cannot create temporary file for standard input (No such file or "
            "directory)\n");
}

// Copied, the input stops where the package ends: with files limited to far
// less than the input, a longer copy would fail to write.
TEST(StandardInputNative, CopiesOnlyThePackage) {
  TemporaryDirectory temp;
  const std::string package = AsString(MakeExamplePackage().built.bytes);
  const std::string more(8 << 20, 'y');
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    int status;
    std::string outputStart;
    std::string errors;
  } cases[] = {
      {"zero bytes", {"-t", "-"}, std::string(8 << 20, '\0'), 1, "",
       "vorlex: -: Not a dictionary package\n"},
      {"a package, then more", {"-t", "-"}, package + more, 0, "-: OK\n", ""},
      {"a package, then more, listed", {"-l", "--json", "-"}, package + more, 0,
       "{\"package\":\"-\",\"ok\":true,", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BinaryRun run =
        NativeRunner().Run(c.arguments, temp.path(), {.fileSizeLimit = 1 << 20, .input = c.input});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_TRUE(run.output.starts_with(c.outputStart)) << run.output;
  }
}

// A writer that never stops (yes | vorlex -l -) is neither waited for nor
// copied: the run ends once it has the package, or knows it has none. The
// shell's limits keep a run that did copy from filling the disk, and a
// timeout from hanging the tests.
TEST(StandardInputNative, AWriterThatNeverStopsIsNotWaitedFor) {
  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "words.dic", AsString(MakeExamplePackage().built.bytes));
  const struct {
    const char* writer;
    const char* arguments;
    int status;
    std::string output;
    std::string errors;
  } cases[] = {
      {"yes", "-l -", 1, "", "vorlex: -: Not a dictionary package\n"},
      {"{ cat words.dic; yes; }", "-t -", 0, "-: OK\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    const std::string command = "cd '" + temp.path().string() + "' && ulimit -f 4096 && " +
                                c.writer + " | timeout 60 " + VORLEX_BINARY + " " + c.arguments +
                                " >out 2>err; echo $? >status";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(temp.path() / "status"), std::to_string(c.status) + "\n");
    EXPECT_EQ(ReadFileBytes(temp.path() / "out"), c.output);
    EXPECT_EQ(ReadFileBytes(temp.path() / "err"), c.errors);
  }
}

// A named pipe, or the shell's <(...), cannot be read by offset: the message
// says what to do instead, and the open does not wait for a writer.
TEST(StandardInputNative, RefusesANamedPipeWithAdvice) {
  TemporaryDirectory temp;
  ASSERT_EQ(::mkfifo((temp.path() / "fifo").c_str(), 0600), 0);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-l", "fifo"}, {"-p", "words", "fifo"}, {"-f", "fifo", "out"}}) {
    SCOPED_TRACE(arguments[0]);
    const BinaryRun run = NativeRunner().Run(arguments, temp.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "vorlex: fifo: Not a regular file; use '-' to read a package from a pipe\n");
  }
  // Standard input named by its path is no exception.
  const BinaryRun run =
      NativeRunner().Run({"-t", "/dev/stdin"}, temp.path(), {.input = std::string(10, 'x')});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "vorlex: /dev/stdin: Not a regular file; use '-' to read a package from a pipe\n");
}

}  // namespace
}  // namespace vorlex::testing
