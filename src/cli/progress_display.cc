/*
 * Draws a package's progress on standard error and wipes it at the end. Begin prepares the name
 * and resets the throttle before each run, Progressed redraws when the throttle allows it, and
 * Ended clears what was drawn. The widest line so far is carried between redraws so that a shorter
 * one can blank its remains.
 */
#include "cli/progress_display.h"

#include <algorithm>
#include <optional>

#include "console/progress_text.h"

namespace vorlex {
namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";

// "…" where the terminal reads its UTF-8 bytes as that one character of
// one cell, else "...".
std::string_view CutFor(Platform& platform) {
  const std::vector<TerminalCharacter> read = platform.TerminalCharacters(kEllipsis);
  const bool one = read.size() == 1 && read[0].cells == 1 && !read[0].control;
  return one ? std::string_view(kEllipsis) : std::string_view("...");
}

}  // namespace

bool ShowsProgress(Platform& platform, const Options& options) {
  switch (options.progress) {
    case ProgressChoice::kShown: return true;
    case ProgressChoice::kHidden: return false;
    case ProgressChoice::kAuto: break;
  }
  return !options.quiet && platform.IsTerminal(Stream::kError);
}

void ProgressDisplay::Begin(const std::string& package) {
  ++position_;
  if (shown_) {
    name_ = ShownWithCells(platform_, package);
    if (cut_.empty()) cut_ = CutFor(platform_);
  }
  throttle_.Reset();
}

void ProgressDisplay::Progressed(uint64_t done, uint64_t total) {
  const uint64_t now = platform_.Milliseconds();
  // A count of zero restarts the clock, so the rate is measured from that call.
  if (done == 0) started_ = now;
  if (throttle_.Due(now)) Draw(done, total, now);
}

size_t ProgressDisplay::Columns() {
  const uint32_t columns = platform_.TerminalColumns(Stream::kError);
  return columns != 0 ? columns : kDefaultColumns;
}

void ProgressDisplay::Draw(uint64_t done, uint64_t total, uint64_t now) {
  if (broken_) return;
  std::optional<uint64_t> rate;
  // 3000000 bytes after 1500 ms give 3000000 * 1000 / 1500 = 2000000 a second. Within the starting
  // millisecond there is no rate, which also avoids dividing by zero.
  if (now > started_) rate = done * 1000 / (now - started_);
  // Asked at each redraw: a window made narrower meanwhile gets a line
  // that fits, and blanks no wider than it.
  const size_t columns = Columns();
  const DrawnLine line = ProgressText(
      {.name = &name_, .position = position_, .count = count_, .done = done, .total = total,
       .bytesPerSecond = rate, .columns = columns, .cut = cut_});
  const std::string drawn = RedrawnLine(line, std::min(drawnCells_, columns - 1));
  // Begin and Ended leave broken_ set, so after one refused line the later packages draw nothing
  // either.
  broken_ = !platform_.WriteMessage(Stream::kError, drawn.data(), drawn.size()).ok();
  drawn_ = true;
  // The width still to be blanked: 70 cells drawn before, a window now 60 columns wide and a new
  // line of 40 give max(min(70, 59), 40) = 59.
  drawnCells_ = std::max(std::min(drawnCells_, columns - 1), line.cells);
}

void ProgressDisplay::Ended() {
  if (!drawn_) return;
  drawn_ = false;
  const std::string line = ClearedLine(std::min(drawnCells_, Columns() - 1));
  drawnCells_ = 0;
  if (!broken_) (void)platform_.WriteMessage(Stream::kError, line.data(), line.size());
}

}  // namespace vorlex
