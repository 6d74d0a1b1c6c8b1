// The options form's progress display, run in memory: shown on a terminal
// or when asked for, never on standard output, redrawn no more often than
// the clock allows, and cleared before anything else is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "cli/progress_display.h"
#include "cli/redraw_throttle.h"
#include "console/progress_text.h"
#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

// 32 blocks of 0x100 bytes, 8 to a part; the word list is 8 records of 256
// bytes.
Bytes ManyBlocks() {
  PackageLayout layout;
  layout.stream = PatternBytes(0x1800, 7);
  for (int i = 0; i < 8; ++i) AppendWordRecord(layout.stream, std::u16string(124, u'a' + i));
  layout.partSize = {0x800, 0x800, 0x800, 0x800};
  layout.xml = Utf16Le(u"<x/>");
  return WritePackage(layout).bytes;
}

// The texts drawn, in order: what follows each "\r" that is not blanks.
std::vector<std::string> Frames(const std::string& errors) {
  std::vector<std::string> frames;
  for (size_t at = errors.find('\r'); at != std::string::npos; at = errors.find('\r', at + 1)) {
    const size_t end = errors.find_first_of("\r\n", at + 1);
    std::string text = errors.substr(at + 1, end == std::string::npos ? end : end - at - 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) frames.push_back(text);
  }
  return frames;
}

// Whether every frame is blanked out before whatever comes after it: the
// line ends cleared (or at the end), and a message starts at its start.
// Cells are counted as a UTF-8 terminal counts them unless a platform with
// a set of its own is given.
void ExpectClearedBeforeText(const std::string& errors, Platform* terminal = nullptr) {
  MemoryPlatform utf8;
  auto cells = [&](const std::string& text) {
    size_t count = 0;
    for (const TerminalCharacter& c : (terminal ? *terminal : utf8).TerminalCharacters(text)) {
      count += c.cells;
    }
    return count;
  };
  size_t at = 0;
  while ((at = errors.find('\r', at)) != std::string::npos) {
    const size_t end = errors.find('\r', at + 1);
    ASSERT_NE(end, std::string::npos) << "a frame left standing: " << errors.substr(at);
    const std::string drawn = errors.substr(at + 1, end - at - 1);
    if (drawn.find_first_not_of(' ') == std::string::npos) {
      // Blanks over the widest frame so far.
      EXPECT_GE(drawn.size(), cells(Frames(errors.substr(0, at)).back()));
      at = end + 1;
    } else {
      at = end;
    }
  }
}

TEST(ProgressDisplay, IsShownOnlyWhereAskedForAndNeverOnStandardOutput) {
  const struct {
    bool terminal;
    std::vector<std::string> arguments;
    bool shown;
  } cases[] = {
      {false, {"-f", "a.dic", "out"}, false},
      {true, {"-f", "a.dic", "out"}, true},
      {true, {"-d", "out", "a.dic"}, true},
      {true, {"-t", "a.dic"}, true},
      {true, {"-q", "-f", "a.dic", "out"}, false},
      {true, {"-t", "--quiet", "a.dic"}, false},
      {true, {"--no-progress", "-f", "a.dic", "out"}, false},
      {true, {"--progress", "-t", "--no-progress", "a.dic"}, false},
      {false, {"--progress", "-f", "a.dic", "out"}, true},
      {false, {"-q", "--progress", "-d", "out", "a.dic"}, true},
      {false, {"--no-progress", "--progress", "-t", "--json", "a.dic"}, true},
      // Neither listing nor piping inflates as a run to follow.
      {true, {"-l", "a.dic"}, false},
      {true, {"-p", "da1", "a.dic"}, false},
      // The classic form keeps its own line on standard output.
      {true, {"a.dic", "out"}, false},
  };
  const Bytes package = ManyBlocks();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "terminal " << c.terminal << ": "
                                      << ::testing::PrintToString(c.arguments));
    // The same run without the display.
    std::vector<std::string> plainArguments = c.arguments;
    for (std::string& argument : plainArguments) {
      if (argument == "--progress") argument = "--no-progress";
    }
    MemoryPlatform plain;
    plain.AddFile("a.dic", package);
    const int plainStatus = RunInMemory(plain, plainArguments);

    MemoryPlatform platform;
    platform.AddFile("a.dic", package);
    platform.SetTerminal(Stream::kError, c.terminal);
    EXPECT_EQ(RunInMemory(platform, c.arguments), plainStatus);
    EXPECT_EQ(platform.Output(), plain.Output());
    EXPECT_EQ(platform.Files(), plain.Files());
    if (!c.shown) {
      EXPECT_EQ(platform.ErrorOutput(), plain.ErrorOutput());
      continue;
    }
    EXPECT_EQ(plain.ErrorOutput(), "");
    // The clock stands still: the first frame alone, at the start.
    EXPECT_EQ(Frames(platform.ErrorOutput()),
              std::vector<std::string>{"a.dic [....................]   0%  --.- MiB/s  ETA --:--"});
    EXPECT_EQ(platform.ErrorOutput(),
              "\ra.dic [....................]   0%  --.- MiB/s  ETA --:--" +
                  ClearedLine(56));
    ExpectReleased(platform);
  }
}

TEST(ProgressDisplay, RedrawsAtMostEveryFifthOfASecondAsBlocksAreDone) {
  // The clock moves on by the step at each reading: once before the first
  // part, then once for each of the 32 blocks.
  const struct {
    uint64_t step;
    size_t frames;
  } cases[] = {{0, 1}, {1, 1}, {50, 9}, {100, 17}, {199, 17}, {200, 33}, {1000, 33}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    MemoryPlatform platform;
    platform.AddFile("a.dic", ManyBlocks());
    platform.SetTerminal(Stream::kError, true);
    platform.SetClockStep(c.step);
    EXPECT_EQ(RunInMemory(platform, {"-t", "a.dic"}), 0);
    const std::vector<std::string> frames = Frames(platform.ErrorOutput());
    EXPECT_EQ(frames.size(), c.frames);
    ExpectClearedBeforeText(platform.ErrorOutput());
  }

  MemoryPlatform platform;
  platform.AddFile("a.dic", ManyBlocks());
  platform.SetTerminal(Stream::kError, true);
  platform.SetClockStep(250);
  EXPECT_EQ(RunInMemory(platform, {"-t", "a.dic"}), 0);
  const std::vector<std::string> frames = Frames(platform.ErrorOutput());
  ASSERT_EQ(frames.size(), 33u);
  // A quarter of 8 KiB in 8 steps of 250 ms: 1 KiB a second, 6 KiB left.
  EXPECT_EQ(frames[8], "a.dic [#####...............]  25%  1.0 KiB/s  ETA 0:06");
  EXPECT_EQ(frames[16], "a.dic [##########..........]  50%  1.0 KiB/s  ETA 0:04");
  EXPECT_EQ(frames[32], "a.dic [####################] 100%  1.0 KiB/s  ETA 0:00");
}

TEST(ProgressDisplay, NamesWhichPackageOfSeveralAndClearsBeforeEachLine) {
  const Bytes package = ManyBlocks();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-d", "out", "a.dic", "b.dic", "c.dic"},
        std::vector<std::string>{"-t", "a.dic", "b.dic", "c.dic"}}) {
    SCOPED_TRACE(arguments[0]);
    MemoryPlatform platform;
    for (const char* name : {"a.dic", "b.dic", "c.dic"}) platform.AddFile(name, package);
    platform.SetTerminal(Stream::kError, true);
    platform.SetClockStep(1000);
    EXPECT_EQ(RunInMemory(platform, arguments), 0);
    const std::vector<std::string> frames = Frames(platform.ErrorOutput());
    ASSERT_EQ(frames.size(), 3u * 33u);
    EXPECT_EQ(frames[0].substr(0, 16), "1/3 a.dic [.....");
    EXPECT_EQ(frames[33].substr(0, 16), "2/3 b.dic [.....");
    EXPECT_EQ(frames[98].substr(0, 16), "3/3 c.dic [#####");
    ExpectClearedBeforeText(platform.ErrorOutput());
    // The last package's run ends cleared too, blanks over its widest frame.
    size_t widest = 0;
    for (size_t k = 66; k < frames.size(); ++k) widest = std::max(widest, frames[k].size());
    EXPECT_TRUE(platform.ErrorOutput().ends_with(ClearedLine(widest)));
  }
}

TEST(ProgressDisplay, ClearsItsLineBeforeAFailureIsReported) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<MemoryPlatform::Fault> fault;
    bool interrupt;
    std::string message;
  } cases[] = {
      {"unreadable block", {"-d", "out", "b.dic", "a.dic"},
       MemoryPlatform::Fault{Op::kRead, "b.dic", RunStage::kPart0Finished}, false,
       "vorlex: b.dic: block 24 of 32 (da3, bytes 6,144-6,399): cannot read"},
      {"failed write", {"-f", "a.dic", "out"},
       MemoryPlatform::Fault{Op::kWrite, "out.da1"}, false,
       "vorlex: a.dic: out/out.da1: Cannot write block file"},
      {"test of an unreadable package", {"-t", "b.dic", "a.dic"},
       MemoryPlatform::Fault{Op::kRead, "b.dic", RunStage::kPart0Finished}, false,
       "vorlex: b.dic: block 24 of 32 (da3, bytes 6,144-6,399): cannot read"},
      {"interrupt", {"-t", "a.dic", "b.dic"}, std::nullopt, true,
       "vorlex: a.dic: Interrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("a.dic", ManyBlocks());
    platform.AddFile("b.dic", ManyBlocks());
    platform.SetTerminal(Stream::kError, true);
    platform.SetClockStep(1000);
    if (c.fault) platform.Fail(*c.fault);
    if (c.interrupt) platform.Interrupt(SIGINT, RunStage::kPart2Finished);
    EXPECT_NE(RunInMemory(platform, c.arguments), 0);
    const std::string& errors = platform.ErrorOutput();
    const size_t message = errors.find(c.message);
    ASSERT_NE(message, std::string::npos) << errors;
    // Some blocks were shown done; then blanks over the widest frame, and
    // the message at the start of the line.
    const std::vector<std::string> frames = Frames(errors.substr(0, message));
    ASSERT_GT(frames.size(), 2u);
    EXPECT_NE(frames.back().find("[#"), std::string::npos) << frames.back();
    size_t widest = 0;
    for (const std::string& frame : frames) widest = std::max(widest, frame.size());
    EXPECT_TRUE(errors.substr(0, message).ends_with(ClearedLine(widest)));
    ExpectClearedBeforeText(errors);
    ExpectReleased(platform);
  }
}

// The width is asked at each redraw: a line drawn wide and then in a
// window made narrower is redrawn within the new width, its blanks too, and
// cleared within the width at the end.
TEST(ProgressDisplay, FitsTheTerminalsWidthAsItChanges) {
  MemoryPlatform platform;
  platform.SetTerminal(Stream::kError, true);
  ProgressDisplay display(platform, true, 1);
  display.Begin(std::string(300, 'x') + ".dic");
  const struct {
    uint32_t columns;  // as the terminal tells
    size_t width;      // as the line is kept within
  } widths[] = {{200, 200}, {40, 40}, {80, 80}, {0, kDefaultColumns}, {20, 20}, {200, 200}};
  uint64_t done = 0;
  for (const auto& w : widths) {
    SCOPED_TRACE(w.columns);
    platform.SetTerminalColumns(Stream::kError, w.columns);
    const size_t before = platform.ErrorOutput().size();
    platform.AdvanceClock(kRedrawMilliseconds);
    display.Progressed(done += 10, 100);
    const std::string drawn = platform.ErrorOutput().substr(before);
    ASSERT_TRUE(drawn.starts_with('\r'));
    EXPECT_EQ(drawn.find_first_of("\r\n", 1), std::string::npos);
    // "\r" and the name's middle, "…" (three bytes, one cell), aside.
    EXPECT_NE(drawn.find("x\xe2\x80\xa6x"), std::string::npos) << drawn;
    EXPECT_LT(drawn.size() - 3, w.width) << drawn;
    EXPECT_GE(drawn.size() - 3, w.width - 1) << drawn;
  }
  platform.SetTerminalColumns(Stream::kError, 30);
  const size_t before = platform.ErrorOutput().size();
  display.Ended();
  EXPECT_EQ(platform.ErrorOutput().substr(before), ClearedLine(29));
}

// Names in any script, cells counted by character width: every frame of a
// run stays within the terminal's width, and the name's middle gives way to
// "…" where the terminal's set has it, to "..." where not.
TEST(ProgressDisplay, MeasuresNamesInCellsOfTheTerminalsSet) {
  const struct {
    const char* charset;
    std::string name;
    std::string cut;
  } cases[] = {
      {"UTF-8", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/" + std::string(20 * 3, 'a') , "\xe2\x80\xa6"},
      {"UTF-8", [] {
         std::string wide;
         for (int i = 0; i < 40; ++i) wide += "\xed\x95\x9c\xe6\x97\xa5";
         return wide;
       }(), "\xe2\x80\xa6"},
      {"UTF-8", [] {
         std::string marked;
         for (int i = 0; i < 80; ++i) marked += "a\xcc\x81";
         return marked;
       }(), "\xe2\x80\xa6"},
      {"ISO-8859-1", "caf\xe9-" + std::string(80, 'b'), "..."},
      {"EUC-JP", [] {
         std::string wide;
         for (int i = 0; i < 60; ++i) wide += "\xc6\xfc";
         return wide;
       }(), "..."},
  };
  const Bytes package = ManyBlocks();
  for (const auto& c : cases) {
    for (const uint32_t columns : {40u, 80u}) {
      SCOPED_TRACE(std::string(c.charset) + " at " + std::to_string(columns));
      MemoryPlatform platform;
      platform.SetCharset(c.charset);
      platform.AddFile(c.name + ".dic", package);
      platform.SetTerminal(Stream::kError, true);
      platform.SetTerminalColumns(Stream::kError, columns);
      platform.SetClockStep(1000);
      EXPECT_EQ(RunInMemory(platform, {"-t", c.name + ".dic"}), 0);
      const std::vector<std::string> frames = Frames(platform.ErrorOutput());
      ASSERT_EQ(frames.size(), 33u);
      for (const std::string& frame : frames) {
        size_t cells = 0;
        for (const TerminalCharacter& t : platform.TerminalCharacters(frame)) cells += t.cells;
        EXPECT_LT(cells, columns) << frame;
        EXPECT_GE(cells, columns - 2) << frame;
        EXPECT_NE(frame.find(c.cut), std::string::npos) << frame;
      }
      ExpectClearedBeforeText(platform.ErrorOutput(), &platform);
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
