#include "console/progress_text.h"

#include <algorithm>
#include <cstdio>

namespace vorlex {
namespace {

constexpr size_t kBarCells = 20;
// Wide enough to tell one package from another.
constexpr size_t kFewestNameColumns = 12;

bool IsUtf8Trail(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

std::string Bar(uint64_t done, uint64_t total) {
  const size_t filled = total == 0 ? kBarCells : static_cast<size_t>(done * kBarCells / total);
  return "[" + std::string(filled, '#') + std::string(kBarCells - filled, '.') + "]";
}

}  // namespace

std::string RateText(std::optional<uint64_t> bytesPerSecond) {
  if (!bytesPerSecond) return "--.- MiB/s";
  if (*bytesPerSecond < 1024) return std::to_string(*bytesPerSecond) + " B/s";
  static constexpr const char* kUnits[] = {"KiB/s", "MiB/s", "GiB/s", "TiB/s"};
  // In tenths, rounded, so that 1023.96 KiB/s shows as 1.0 MiB/s.
  double value = static_cast<double>(*bytesPerSecond) / 1024;
  size_t unit = 0;
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string TimeLeftText(std::optional<uint64_t> seconds) {
  if (!seconds || *seconds >= 100 * 3600) return "ETA --:--";
  const uint64_t hours = *seconds / 3600, minutes = *seconds / 60 % 60, rest = *seconds % 60;
  char text[32];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "ETA %u:%02u:%02u", static_cast<unsigned>(hours),
                  static_cast<unsigned>(minutes), static_cast<unsigned>(rest));
  } else {
    std::snprintf(text, sizeof text, "ETA %u:%02u", static_cast<unsigned>(minutes),
                  static_cast<unsigned>(rest));
  }
  return text;
}

size_t Columns(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                           [](char c) { return !IsUtf8Trail(c); }));
}

std::string ShortenedName(std::string_view name, size_t columns) {
  if (Columns(name) <= columns) return std::string(name);
  static constexpr std::string_view kCut = "...";
  size_t keep = columns > kCut.size() ? columns - kCut.size() : 0;
  size_t from = name.size();
  while (keep > 0 && from > 0) {
    --from;
    if (!IsUtf8Trail(name[from])) --keep;
  }
  // A character whose lead byte would be cut goes whole.
  while (from < name.size() && IsUtf8Trail(name[from])) ++from;
  return std::string(kCut) + std::string(name.substr(from));
}

std::string ProgressText(const ProgressFigures& figures) {
  const uint64_t done = std::min(figures.done, figures.total);
  const unsigned percent =
      figures.total == 0 ? 100u : static_cast<unsigned>(done * 100 / figures.total);
  std::optional<uint64_t> secondsLeft;
  if (figures.total == 0 || done == figures.total) {
    secondsLeft = 0;
  } else if (figures.bytesPerSecond && *figures.bytesPerSecond > 0) {
    secondsLeft = (figures.total - done + *figures.bytesPerSecond - 1) / *figures.bytesPerSecond;
  }
  char percentText[8];
  std::snprintf(percentText, sizeof percentText, "%3u%%", percent);
  const std::string tail = " " + Bar(done, figures.total) + " " + percentText + "  " +
                           RateText(figures.bytesPerSecond) + "  " + TimeLeftText(secondsLeft);
  const std::string head = figures.count > 1 ? std::to_string(figures.position) + "/" +
                                                   std::to_string(figures.count) + " "
                                             : std::string();
  const size_t used = head.size() + tail.size();
  const size_t room = used < kProgressColumns ? kProgressColumns - used : 0;
  return head + ShortenedName(figures.name, std::max(room, kFewestNameColumns)) + tail;
}

std::string RedrawnLine(const std::string& text, size_t previousColumns) {
  const size_t columns = Columns(text);
  return "\r" + text + std::string(previousColumns > columns ? previousColumns - columns : 0, ' ');
}

std::string ClearedLine(size_t columns) { return "\r" + std::string(columns, ' ') + "\r"; }

}  // namespace vorlex
