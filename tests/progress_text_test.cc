// The progress display's words, and how often it may be redrawn.
#include "console/progress_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "cli/redraw_throttle.h"
#include "memory_platform.h"

namespace vorlex {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

TEST(ProgressText, ShowsRatesInBinaryUnits) {
  const struct {
    std::optional<uint64_t> rate;
    const char* text;
  } cases[] = {
      {std::nullopt, "--.- MiB/s"},
      {0, "0 B/s"},
      {1023, "1023 B/s"},
      {1024, "1.0 KiB/s"},
      {1536, "1.5 KiB/s"},
      {kMiB - 1, "1.0 MiB/s"},  // 1023.999 KiB rounds up a unit, never to "1024.0"
      {12 * kMiB + 3 * kMiB / 10, "12.3 MiB/s"},
      {1023 * kMiB, "1023.0 MiB/s"},
      {5 * 1024 * kMiB, "5.0 GiB/s"},
      {UINT64_MAX, "16777216.0 TiB/s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RateText(c.rate), c.text);
  }
}

TEST(ProgressText, ShowsTheTimeLeftInMinutesOrHours) {
  const struct {
    std::optional<uint64_t> seconds;
    const char* text;
  } cases[] = {
      {std::nullopt, "ETA --:--"}, {0, "ETA 0:00"},       {12, "ETA 0:12"},
      {600, "ETA 10:00"},          {3599, "ETA 59:59"},   {3723, "ETA 1:02:03"},
      {100 * 3600 - 1, "ETA 99:59:59"}, {100 * 3600, "ETA --:--"}, {UINT64_MAX, "ETA --:--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TimeLeftText(c.seconds), c.text);
  }
}

// A name as a UTF-8 terminal shows it, its cells by ICU.
ShownCharacters Shown(const std::string& name) {
  testing::MemoryPlatform platform;
  return ShownWithCells(platform, name);
}

size_t CellsOf(const std::string& text) {
  size_t cells = 0;
  for (const TerminalCharacter& c : Shown(text).characters) cells += c.cells;
  return cells;
}

TEST(ProgressText, DrawsTheBarThePercentageAndWhatIsLeft) {
  const struct {
    std::string name;
    ProgressFigures figures;
    const char* text;
  } cases[] = {
      // The start: no time has passed, so neither rate nor time left is known.
      {"words.dic", {.done = 0, .total = 300 * kMiB},
       "words.dic [....................]   0%  --.- MiB/s  ETA --:--"},
      {"words.dic", {.done = 75 * kMiB, .total = 300 * kMiB, .bytesPerSecond = 25 * kMiB},
       "words.dic [#####...............]  25%  25.0 MiB/s  ETA 0:09"},
      // Time left is rounded up: never "0:00" while bytes remain.
      {"a", {.done = 999, .total = 1000, .bytesPerSecond = 1000},
       "a [###################.]  99%  1000 B/s  ETA 0:01"},
      // Nothing done yet in a second: the rate is known to be 0, the end not.
      {"a", {.done = 0, .total = 10, .bytesPerSecond = 0},
       "a [....................]   0%  0 B/s  ETA --:--"},
      {"a", {.done = 10, .total = 10, .bytesPerSecond = 5},
       "a [####################] 100%  5 B/s  ETA 0:00"},
      // A package whose data parts are empty has nothing left to do.
      {"empty.dic", {.done = 0, .total = 0},
       "empty.dic [####################] 100%  --.- MiB/s  ETA 0:00"},
      // More counted than announced never overfills the bar.
      {"a", {.done = 20, .total = 10, .bytesPerSecond = 5},
       "a [####################] 100%  5 B/s  ETA 0:00"},
      // Which package of several.
      {"b.dic", {.position = 2, .count = 5, .done = 1, .total = 2, .bytesPerSecond = 1},
       "2/5 b.dic [##########..........]  50%  1 B/s  ETA 0:01"},
      {"b.dic", {.position = 1, .count = 1, .done = 1, .total = 2, .bytesPerSecond = 1},
       "b.dic [##########..........]  50%  1 B/s  ETA 0:01"},
      // A narrow terminal: a narrower bar, then the rate, the time left and
      // the bar go, before the name is cut below twelve cells.
      {"b.dic", {.position = 2, .count = 5, .done = 1, .total = 2, .bytesPerSecond = 1,
                 .columns = 40},
       "2/5 b.dic [#####.....]  50%  ETA 0:01"},
      {"words.dic", {.done = 1, .total = 2, .bytesPerSecond = 1, .columns = 40},
       "words.dic [#####.....]  50%  ETA 0:01"},
      {"words.dic", {.position = 2, .count = 5, .done = 1, .total = 2, .bytesPerSecond = 1,
                     .columns = 40},
       "2/5 words.dic [#####.....]  50%"},
      {"words.dic", {.done = 1, .total = 2, .bytesPerSecond = 1, .columns = 30},
       "words.dic [#####.....]  50%"},
      {"dictionary.dic", {.done = 1, .total = 2, .bytesPerSecond = 1, .columns = 30},
       "dictionary.dic  50%"},
      {"dictionary.dic", {.done = 1, .total = 2, .columns = 20}, "dictionary.dic  50%"},
      {"dictionary.dic", {.done = 1, .total = 2, .columns = 15}, "dic...dic  50%"},
      // Too narrow for any name: the figures alone, cut to fit.
      {"dictionary.dic", {.position = 12, .count = 99, .done = 1, .total = 2, .columns = 8},
       "12/99  "},
      {"a", {.done = 1, .total = 2, .columns = 0}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const ShownCharacters name = Shown(c.name);
    ProgressFigures figures = c.figures;
    figures.name = &name;
    const DrawnLine line = ProgressText(figures);
    EXPECT_EQ(line.text, c.text);
    EXPECT_EQ(line.cells, CellsOf(c.text));
    EXPECT_LT(line.cells, std::max<size_t>(figures.columns, 1));
  }
}

// At any width, whatever the name's characters, the line takes less than
// the terminal's width and keeps the name's start and end.
TEST(ProgressText, ShortensLongNamesInTheirMiddleToFitTheLine) {
  const std::string names[] = {
      "collection/" + std::string(300, 'x') + "/words.dic",
      // Japanese and Korean, two cells a character.
      "\xe8\xbe\x9e\xe6\x9b\xb8/" + [] {
        std::string wide;
        for (int i = 0; i < 150; ++i) wide += i % 2 ? "\xe6\x97\xa5" : "\xed\x95\x9c";
        return wide;
      }() + "/\xe5\x8d\x98\xe8\xaa\x9e.dic",
      // Letters each with two combining marks, one cell a letter.
      "c/" + [] {
        std::string marked;
        for (int i = 0; i < 250; ++i) marked += "a\xcc\x81\xcc\xa3";
        return marked;
      }() + "/words.dic",
  };
  for (const std::string& path : names) {
    const ShownCharacters name = Shown(path);
    for (size_t columns : {40, 80, 200}) {
      for (size_t count : {1, 12, 123}) {
        const DrawnLine line =
            ProgressText({.name = &name, .position = count, .count = count, .done = 5 * kMiB,
                          .total = 300 * kMiB, .bytesPerSecond = 1023 * kMiB,
                          .columns = columns, .cut = "\xe2\x80\xa6"});
        SCOPED_TRACE(line.text);
        EXPECT_EQ(line.cells, CellsOf(line.text));
        EXPECT_LT(line.cells, columns);
        EXPECT_GE(line.cells, columns - 2);  // a wide character may leave one cell
        EXPECT_NE(line.text.find(path.substr(0, 2)), std::string::npos);
        EXPECT_NE(line.text.find("\xe2\x80\xa6"), std::string::npos);
        EXPECT_NE(line.text.find(".dic ["), std::string::npos);
      }
    }
  }

  const struct {
    std::string name;
    size_t cells;
    std::string cut;
    std::string shortened;
  } cases[] = {
      {"words.dic", 9, "...", "words.dic"},
      {"sub/words.dic", 9, "...", "sub...dic"},
      {"sub/words.dic", 9, "\xe2\x80\xa6", "sub/\xe2\x80\xa6.dic"},
      // Characters, not bytes, are counted, and none is split.
      {"\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic", 10, "...",
       "\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic"},
      {"\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic", 8, "...",
       "\xce\x9b\xce\xb5...dic"},
      // Wide characters take two cells: one cell may go unused.
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe8\xbe\x9e\xe6\x9b\xb8", 8, "\xe2\x80\xa6",
       "\xe6\x97\xa5\xe2\x80\xa6\xe8\xbe\x9e\xe6\x9b\xb8"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 2, "...", ""},
      // A mark stays with its letter, in the kept start as at the cut.
      {"e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81", 5,
       "\xe2\x80\xa6", "e\xcc\x81" "e\xcc\x81\xe2\x80\xa6" "e\xcc\x81" "e\xcc\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawnLine line = ShortenedName(Shown(c.name), c.cells, c.cut);
    EXPECT_EQ(line.text, c.shortened);
    EXPECT_EQ(line.cells, CellsOf(c.shortened));
  }
}

TEST(ProgressText, RedrawsOverALongerLineAndClearsIt) {
  EXPECT_EQ(RedrawnLine({"abc", 3}, 0), "\rabc");
  EXPECT_EQ(RedrawnLine({"abc", 3}, 5), "\rabc  ");
  EXPECT_EQ(RedrawnLine({"abcdef", 6}, 5), "\rabcdef");
  EXPECT_EQ(RedrawnLine({"\xce\x9b\xce\xb5", 2}, 3), "\r\xce\x9b\xce\xb5 ");
  EXPECT_EQ(RedrawnLine({"\xe6\x97\xa5", 2}, 3), "\r\xe6\x97\xa5 ");
  EXPECT_EQ(ClearedLine(4), "\r    \r");
}

TEST(RedrawThrottle, DrawsFirstThenOnceTheIntervalHasPassed) {
  RedrawThrottle throttle(200);
  const struct {
    uint64_t now;
    bool due;
  } steps[] = {
      {1000, true}, {1000, false}, {1199, false}, {1200, true}, {1250, false},
      {1399, false}, {5000, true}, {5001, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.now);
    EXPECT_EQ(throttle.Due(step.now), step.due);
  }
  // The next package draws at once.
  throttle.Reset();
  EXPECT_TRUE(throttle.Due(5002));
  EXPECT_FALSE(throttle.Due(5003));
}

}  // namespace
}  // namespace vorlex
