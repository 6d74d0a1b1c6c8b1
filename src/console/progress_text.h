// The words of the options form's progress display: one line of standard
// error, redrawn in place, that names the package and shows how far its
// blocks are, how fast and how long is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/shown_text.h"

namespace vorlex {

// The width taken for a terminal whose width cannot be told.
inline constexpr size_t kDefaultColumns = 80;

struct ProgressFigures {
  const ShownCharacters* name = nullptr;  // the package as messages show it
  size_t position = 1;    // which package of how many: "2/5" when count > 1
  size_t count = 1;
  uint64_t done = 0;      // bytes of the data parts done
  uint64_t total = 0;
  std::optional<uint64_t> bytesPerSecond = std::nullopt;  // unknown before any time passed
  size_t columns = kDefaultColumns;  // the terminal's width
  // What stands for the middle of a name cut short: ASCII, or UTF-8 of
  // characters of one cell each.
  std::string_view cut = "...";
};

// A line to draw and the cells it takes.
struct DrawnLine {
  std::string text;
  size_t cells = 0;
};

// "words.dic [#####...............]  25%  12.3 MiB/s  ETA 0:12", after
// "2/5 " when count > 1, kept within one cell less than columns, so that the
// line never wraps (a wrapped line cannot be redrawn by going back to its
// start). Where it does not fit, the bar narrows, then the rate, the time
// left and the bar go in turn, and the name is shortened in its middle. A
// package without data bytes shows as complete.
DrawnLine ProgressText(const ProgressFigures& figures);

// "512 B/s", "12.3 MiB/s", in binary units up to TiB; "--.- MiB/s" when
// unknown.
std::string RateText(std::optional<uint64_t> bytesPerSecond);

// "ETA 0:12", "ETA 1:02:03"; "ETA --:--" when unknown or 100 hours or more.
std::string TimeLeftText(std::optional<uint64_t> seconds);

// name cut to cells by putting cut in place of its middle, the end (which
// names the package in a path) kept the longer. No character is split, and
// a combining mark stays with its base.
DrawnLine ShortenedName(const ShownCharacters& name, size_t cells, std::string_view cut);

// Back to the start of the line, text, and blanks over the rest of a line
// of previousCells drawn before.
std::string RedrawnLine(const DrawnLine& line, size_t previousCells);
// Blanks over a line of that many cells, the cursor left at its start.
std::string ClearedLine(size_t cells);

}  // namespace vorlex
