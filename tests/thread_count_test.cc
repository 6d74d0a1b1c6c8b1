// The thread count changes how a run inflates, never what it writes: at 1,
// 2, 7 and 16 threads, in both command forms, every file, standard output
// and standard error are byte for byte what one thread gives, a damaged
// block included. Then how the count is given: -T, VORLEX_THREADS, and the
// values refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "memory_run.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

// Blocks of 0x100 bytes: part 0 alone spans 24 of them, and the word list,
// whose records cross block ends, about 20 more.
struct ManyBlocks {
  Bytes stream;
  std::array<uint32_t, 4> parts{};
  Bytes whole;
  Bytes damaged;  // a block in the middle of the word list fails to inflate
};

ManyBlocks MakeManyBlocks() {
  ManyBlocks made;
  PackageLayout layout;
  layout.blockSize = 0x100;
  layout.xml = Utf16Le(u"<?xml version=\"1.0\"?><dic lang=\"de\">\u00fcber</dic>");
  const Bytes part0 = PatternBytes(0x1800, 1), part1 = PatternBytes(0x380, 2);
  const Bytes part2 = PatternBytes(0x40, 3);
  for (const Bytes* part : {&part0, &part1, &part2}) {
    layout.stream.insert(layout.stream.end(), part->begin(), part->end());
  }
  const size_t wordsAt = layout.stream.size();
  for (int i = 0; i < 300; ++i) {
    std::u16string word = u"w\u00f6rt";
    for (const char c : std::to_string(i * 7919)) word += static_cast<char16_t>(c);
    AppendWordRecord(layout.stream, word);
  }
  layout.partSize = {static_cast<uint32_t>(part0.size()), static_cast<uint32_t>(part1.size()),
                     static_cast<uint32_t>(part2.size()),
                     static_cast<uint32_t>(layout.stream.size() - wordsAt)};
  const BuiltPackage built = WritePackage(layout);
  made.stream = layout.stream;
  made.parts = layout.partSize;
  made.whole = built.bytes;
  made.damaged = built.bytes;
  const size_t block = built.blockOffsets.size() - 8;
  made.damaged[built.blockOffsets[block] + built.compressedSizes[block] - 1] ^= 1;
  return made;
}

const ManyBlocks& Package() {
  static const ManyBlocks made = MakeManyBlocks();
  return made;
}

// Everything a run leaves that a user could see.
struct Seen {
  int status = 0;
  std::string output;
  std::string errors;
  std::map<std::string, Bytes> files;

  friend bool operator==(const Seen&, const Seen&) = default;
};

// variable, unless empty, is VORLEX_THREADS's value.
Seen RunAt(const std::vector<std::string>& arguments, const std::string& variable) {
  MemoryPlatform platform;
  platform.AddFile("p.dic", Package().whole);
  platform.AddFile("bad.dic", Package().damaged);
  if (!variable.empty()) platform.SetEnvironmentVariable("VORLEX_THREADS", variable);
  Seen seen;
  seen.status = RunInMemory(platform, arguments);
  seen.output = platform.Output();
  seen.errors = platform.ErrorOutput();
  for (const std::string& path : platform.Files()) seen.files[path] = platform.FileBytes(path);
  return seen;
}

TEST(ThreadCount, EveryCountWritesWhatOneThreadWritesInBothForms) {
  struct Form {
    const char* name;
    std::vector<std::string> arguments;  // -T N goes in front in the options form
    bool classic;
  };
  const Form forms[] = {
      {"classic", {"p.dic"}, true},
      {"classic, damaged", {"bad.dic", "out"}, true},
      {"classic /raw", {"p.dic", "out", "/raw"}, true},
      {"extraction", {"-d", "out", "p.dic", "bad.dic"}, false},
      {"extraction, raw", {"-r", "p.dic", "raw"}, false},
      {"test", {"-t", "--json", "p.dic", "bad.dic"}, false},
      {"words", {"-p", "words", "p.dic"}, false},
      {"part 0", {"-p", "da0", "p.dic"}, false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    auto at = [&](const char* threads) {
      std::vector<std::string> arguments = form.arguments;
      if (form.classic) return RunAt(arguments, threads);
      arguments.insert(arguments.begin(), {"-T", threads});
      return RunAt(arguments, "");
    };
    const Seen one = at("1");
    for (const char* threads : {"2", "7", "16"}) {
      SCOPED_TRACE(threads);
      EXPECT_TRUE(at(threads) == one);
    }
    EXPECT_FALSE(one.files.empty() && one.output.empty());
  }
  // What one thread writes is the package's own.
  const Seen one = RunAt({"-T", "1", "-r", "p.dic", "raw"}, "");
  ASSERT_EQ(one.status, 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(one.files.at("/raw/raw.da" + std::to_string(k)),
              PartOf(Package().stream, Package().parts, k));
  }
}

TEST(ThreadCount, IsReadFromTheOptionOrTheEnvironmentAndRefusedWhenNotACount) {
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;  // VORLEX_THREADS; empty: not set
    int status;
    std::string errors;  // the usage error's line, when the run is refused
  };
  const std::string hint = "Try 'vorlex --help' for more information.\n";
  const std::string range = " (0 to 1024; 0: one per processor)\n";
  const Case cases[] = {
      {{"-T", "0", "-t", "p.dic"}, "", 0, ""},
      {{"--threads=1024", "-t", "p.dic"}, "", 0, ""},
      {{"-T3", "-t", "p.dic"}, "x", 0, ""},  // -T wins over the variable
      {{"-t", "p.dic"}, "5", 0, ""},
      {{"-t", "p.dic"}, "0", 0, ""},
      {{"-T", "-1", "-t", "p.dic"}, "",
       2, "vorlex: invalid thread count '-1' for '-T'" + range},
      {{"--threads", "1025", "-t", "p.dic"}, "",
       2, "vorlex: invalid thread count '1025' for '--threads'" + range},
      {{"-T", "two", "-t", "p.dic"}, "",
       2, "vorlex: invalid thread count 'two' for '-T'" + range},
      {{"-T", "99999999999", "-t", "p.dic"}, "",
       2, "vorlex: invalid thread count '99999999999' for '-T'" + range},
      {{"-t", "-T"}, "", 2, "vorlex: option '-T' needs a value\n"},
      {{"-t", "p.dic"}, " 4",
       2, "vorlex: invalid thread count ' 4' for 'VORLEX_THREADS'" + range},
      // The classic form has no message of its own for it: it runs.
      {{"p.dic"}, "many", 0, ""},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments) line += " [" + argument + "]";
    SCOPED_TRACE(line + " VORLEX_THREADS=" + c.variable);
    const Seen seen = RunAt(c.arguments, c.variable);
    EXPECT_EQ(seen.status, c.status);
    if (c.status == 2) {
      EXPECT_EQ(seen.errors, c.errors + hint);
    }
  }
}

// The threads of this process while a run's data parts pass: the test's
// own, and the pool's workers.
class ThreadWatch final : public RunObserver {
 public:
  void Reached(RunStage) override {}
  void Progressed(uint64_t, uint64_t) override {
    size_t now = 0;
    for ([[maybe_unused]] const auto& task :
         std::filesystem::directory_iterator("/proc/self/task")) {
      ++now;
    }
    most = std::max(most, now);
  }
  size_t most = 0;
};

size_t MostThreads(std::vector<std::string> arguments, const std::string& variable) {
  MemoryPlatform platform;
  platform.AddFile("p.dic", Package().whole);
  if (!variable.empty()) platform.SetEnvironmentVariable("VORLEX_THREADS", variable);
  arguments.insert(arguments.begin(), "vorlex");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  ArgumentTable table;
  const int32_t count = TakeSplitArguments(static_cast<int>(argv.size()), argv.data(), table);
  ThreadWatch watch;
  EXPECT_EQ(RunExtraction(platform, table, count, &watch), 0);
  return watch.most;
}

// The count reaches the pool from each place it may be given: a run at 16
// threads has 15 workers more than one at 1 (the blocks are many enough for
// all of them to have slots).
TEST(ThreadCount, TheCountGivenIsTheCountThatInflates) {
  if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc/self/task";
#if defined(__SANITIZE_THREAD__)
  // Its runtime starts threads of its own as the run's grow in number.
  GTEST_SKIP() << "ThreadSanitizer's threads are counted too";
#endif
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // the count's place: "N"
    bool inVariable;
  };
  const Case cases[] = {
      {"-T", {"-T", "N", "-t", "p.dic"}, false},
      {"--threads, extracting", {"--threads=N", "-r", "p.dic", "out"}, false},
      {"VORLEX_THREADS, options", {"-t", "p.dic"}, true},
      {"VORLEX_THREADS, classic", {"p.dic"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto at = [&](const std::string& threads) {
      std::vector<std::string> arguments = c.arguments;
      for (std::string& argument : arguments) {
        if (const size_t n = argument.find('N'); n != std::string::npos && !c.inVariable) {
          argument.replace(n, 1, threads);
        }
      }
      return MostThreads(arguments, c.inVariable ? threads : "");
    };
    EXPECT_EQ(at("16"), at("1") + 15);
  }
}

}  // namespace
}  // namespace vorlex::testing
