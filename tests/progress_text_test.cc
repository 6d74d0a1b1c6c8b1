// The progress display's words, and how often it may be redrawn.
#include "console/progress_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/redraw_throttle.h"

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

TEST(ProgressText, DrawsTheBarThePercentageAndWhatIsLeft) {
  const struct {
    ProgressFigures figures;
    const char* text;
  } cases[] = {
      // The start: no time has passed, so neither rate nor time left is known.
      {{.name = "words.dic", .done = 0, .total = 300 * kMiB},
       "words.dic [....................]   0%  --.- MiB/s  ETA --:--"},
      {{.name = "words.dic", .done = 75 * kMiB, .total = 300 * kMiB, .bytesPerSecond = 25 * kMiB},
       "words.dic [#####...............]  25%  25.0 MiB/s  ETA 0:09"},
      // Time left is rounded up: never "0:00" while bytes remain.
      {{.name = "a", .done = 999, .total = 1000, .bytesPerSecond = 1000},
       "a [###################.]  99%  1000 B/s  ETA 0:01"},
      // Nothing done yet in a second: the rate is known to be 0, the end not.
      {{.name = "a", .done = 0, .total = 10, .bytesPerSecond = 0},
       "a [....................]   0%  0 B/s  ETA --:--"},
      {{.name = "a", .done = 10, .total = 10, .bytesPerSecond = 5},
       "a [####################] 100%  5 B/s  ETA 0:00"},
      // A package whose data parts are empty has nothing left to do.
      {{.name = "empty.dic", .done = 0, .total = 0},
       "empty.dic [####################] 100%  --.- MiB/s  ETA 0:00"},
      // More counted than announced never overfills the bar.
      {{.name = "a", .done = 20, .total = 10, .bytesPerSecond = 5},
       "a [####################] 100%  5 B/s  ETA 0:00"},
      // Which package of several.
      {{.name = "b.dic", .position = 2, .count = 5, .done = 1, .total = 2, .bytesPerSecond = 1},
       "2/5 b.dic [##########..........]  50%  1 B/s  ETA 0:01"},
      {{.name = "b.dic", .position = 1, .count = 1, .done = 1, .total = 2, .bytesPerSecond = 1},
       "b.dic [##########..........]  50%  1 B/s  ETA 0:01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProgressText(c.figures), c.text);
  }
}

TEST(ProgressText, ShortensLongNamesFromTheirStartToFitTheLine) {
  const std::string path = "collection/" + std::string(100, 'x') + "/words.dic";
  for (size_t count : {1, 12, 123}) {
    const std::string text = ProgressText({.name = path, .position = count, .count = count,
                                           .done = 5 * kMiB, .total = 300 * kMiB,
                                           .bytesPerSecond = 1023 * kMiB});
    SCOPED_TRACE(text);
    EXPECT_EQ(Columns(text), kProgressColumns);
    EXPECT_NE(text.find("...xxx"), std::string::npos);
    EXPECT_NE(text.find("/words.dic ["), std::string::npos);
  }

  const struct {
    std::string name;
    size_t columns;
    std::string shortened;
  } cases[] = {
      {"words.dic", 9, "words.dic"},
      {"sub/words.dic", 9, "...ds.dic"},
      // Characters, not bytes, are counted, and none is split.
      {"\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic", 10,
       "\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic"},
      {"\xce\x9b\xce\xb5\xce\xbe\xce\xb9\xce\xba\xcf\x8c.dic", 8,
       "...\xcf\x8c.dic"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 2, "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShortenedName(c.name, c.columns), c.shortened);
  }
}

TEST(ProgressText, RedrawsOverALongerLineAndClearsIt) {
  EXPECT_EQ(RedrawnLine("abc", 0), "\rabc");
  EXPECT_EQ(RedrawnLine("abc", 5), "\rabc  ");
  EXPECT_EQ(RedrawnLine("abcdef", 5), "\rabcdef");
  EXPECT_EQ(RedrawnLine("\xce\x9b\xce\xb5", 3), "\r\xce\x9b\xce\xb5 ");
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
