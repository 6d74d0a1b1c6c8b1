// What the options form says when something fails, in memory: each message
// names the path that failed, and standard output that cannot be written
// ends the run, quietly when its reader went away.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "example_package.h"
#include "expect_released.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

TEST(OptionMessages, NameThePathThatFailed) {
  const Bytes package = MakeExamplePackage().built.bytes;
  Bytes wrongMagic = package;
  wrongMagic[0] ^= 0xFF;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string errors;
    std::optional<MemoryPlatform::Fault> fault = std::nullopt;
    Bytes second = {};  // /b.dic, when not empty
  } cases[] = {
      {"cannot make the directory", {"-q", "w.dic", "out"},
       "vorlex: w.dic: out: Cannot create directory (Permission denied)\n", {{Op::kMakeDirectory}}},
      {"cannot create the XML file", {"-q", "w.dic", "out"},
       "vorlex: w.dic: out/out.xml: Cannot create xml file (Permission denied)\n",
       {{Op::kCreate, "out.xml"}}},
      {"cannot write a data file", {"-q", "w.dic", "out/"},
       "vorlex: w.dic: out/out.da1: Cannot write block file (No space left on device)\n",
       {{Op::kWrite, "out.da1"}}},
      {"cannot write the word list", {"-d", "dir", "w.dic"},
       "vorlex: w.dic: dir/w/w.da3: Cannot write dat3 file (No space left on device)\n",
       {{Op::kWrite, ".tmp"}}},
      // vorlex *.dic with two packages: the second is taken as the directory.
      {"a file at the output path", {"-f", "w.dic", "b.dic"},
       "vorlex: w.dic: b.dic: Output path is not a directory\n", std::nullopt, package},
      {"an empty file", {"-t", "b.dic"}, "vorlex: b.dic: Not a dictionary package\n", std::nullopt,
       Bytes{}},
      {"a short file", {"-l", "b.dic"}, "vorlex: b.dic: Not a dictionary package\n", std::nullopt,
       Bytes(10, 'x')},
      {"no magic", {"-q", "b.dic", "out"}, "vorlex: b.dic: Not a dictionary package\n",
       std::nullopt, wrongMagic},
      {"the package cannot be read", {"-t", "w.dic"},
       "vorlex: w.dic: Cannot read head data from source file (Input/output error)\n",
       {{Op::kRead, "w.dic"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("w.dic", package);
    if (c.name == std::string("an empty file") || !c.second.empty()) {
      platform.AddFile("b.dic", c.second);
    }
    if (c.fault) platform.Fail(*c.fault);
    EXPECT_EQ(RunInMemory(platform, c.arguments), 1);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    ExpectReleased(platform);
  }
}

// A closed pipe (vorlex -l *.dic | head -1) stops the run without a word and
// with the status of a process that SIGPIPE ended; a full disk behind
// standard output is reported. Either way no later package is touched.
TEST(OptionMessages, StandardOutputThatCannotBeWrittenEndsTheRun) {
  const Bytes package = MakeExamplePackage().built.bytes;
  const std::vector<std::string> runs[] = {
      {"-l", "a.dic", "b.dic"}, {"-l", "--json", "a.dic", "b.dic"},
      {"-t", "a.dic", "b.dic"}, {"-t", "--json", "a.dic", "b.dic"},
      {"-d", "out", "a.dic", "b.dic"}, {"-p", "words", "a.dic"},
      {"--help"}, {"--version"},
  };
  for (const auto& arguments : runs) {
    for (const SystemError code : {EPIPE, ENOSPC}) {
      SCOPED_TRACE(arguments[0] + (code == EPIPE ? ", EPIPE" : ", ENOSPC") + " " +
                   std::to_string(arguments.size()));
      MemoryPlatform platform;
      platform.AddFile("a.dic", package);
      platform.AddFile("b.dic", package);
      platform.FailStandardOutput(code);
      const bool aboutPackage = arguments.size() > 1;
      EXPECT_EQ(RunInMemory(platform, arguments), code == EPIPE ? 141 : 1);
      EXPECT_EQ(platform.ErrorOutput(),
                code == EPIPE ? ""
                              : std::string("vorlex: ") + (aboutPackage ? "a.dic: " : "") +
                                    "Cannot write to standard output (No space left on device)\n");
      EXPECT_TRUE(platform.ReadOffsets("b.dic").empty());
      EXPECT_EQ(platform.Output(), "");
      ExpectReleased(platform);
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
