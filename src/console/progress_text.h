// The words of the options form's progress display: one line of standard
// error, redrawn in place, that names the package and shows how far its
// blocks are, how fast and how long is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlex {

// The line is kept within this many columns, so that a terminal of 80 never
// wraps it (a wrapped line cannot be redrawn by going back to its start).
inline constexpr size_t kProgressColumns = 79;

struct ProgressFigures {
  std::string_view name;  // the package as messages show it
  size_t position = 1;    // which package of how many: "2/5" when count > 1
  size_t count = 1;
  uint64_t done = 0;      // bytes of the data parts done
  uint64_t total = 0;
  std::optional<uint64_t> bytesPerSecond = std::nullopt;  // unknown before any time passed
};

// "words.dic [#####...............]  25%  12.3 MiB/s  ETA 0:12", the name
// shortened from its start to fit kProgressColumns, after "2/5 " when
// count > 1. A package without data bytes shows as complete.
std::string ProgressText(const ProgressFigures& figures);

// "512 B/s", "12.3 MiB/s", in binary units up to TiB; "--.- MiB/s" when
// unknown.
std::string RateText(std::optional<uint64_t> bytesPerSecond);

// "ETA 0:12", "ETA 1:02:03"; "ETA --:--" when unknown or 100 hours or more.
std::string TimeLeftText(std::optional<uint64_t> seconds);

// name cut to columns by dropping its start for "...": the end of a path
// names the package. A UTF-8 character is never split.
std::string ShortenedName(std::string_view name, size_t columns);

// How many columns text takes: its characters, in UTF-8 its lead bytes.
size_t Columns(std::string_view text);

// Back to the start of the line, text, and blanks over the rest of a longer
// line drawn before.
std::string RedrawnLine(const std::string& text, size_t previousColumns);
// Blanks over a line of that many columns, the cursor left at its start.
std::string ClearedLine(size_t columns);

}  // namespace vorlex
