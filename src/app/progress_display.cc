/*
 * Keeps one progress line on standard error, redrawn in place for each package. Begin resets the
 * throttle, Progressed draws when an update is due, and Ended erases the line. The widest text
 * drawn is remembered so that later writes can cover it, and a failed write stops all further
 * ones.
 */
#include "app/progress_display.h"

#include <algorithm>
#include <optional>

#include "console/progress_text.h"
#include "console/shown_text.h"

namespace vorlex {

bool ShowsProgress(Platform& platform, const Options& options) {
  switch (options.progress) {
    case ProgressChoice::kShown: return true;
    case ProgressChoice::kHidden: return false;
    case ProgressChoice::kAuto: break;
  }
  // Reached only for the automatic choice, so an explicit request for progress outweighs quiet.
  return !options.quiet && platform.IsTerminal(Stream::kError);
}

void ProgressDisplay::Begin(const std::string& package) {
  ++position_;
  if (shown_) name_ = ShownName(platform_, package);
  throttle_.Reset();
}

void ProgressDisplay::Progressed(uint64_t done, uint64_t total) {
  const uint64_t now = platform_.Milliseconds();
  // A report of zero bytes restarts the clock for the rate.
  if (done == 0) started_ = now;
  if (throttle_.Due(now)) Draw(done, total, now);
}

void ProgressDisplay::Draw(uint64_t done, uint64_t total, uint64_t now) {
  if (broken_) return;
  std::optional<uint64_t> rate;
  // No rate until time has passed, which avoids dividing by zero; 5000 bytes in 2000 ms give 2500.
  if (now > started_) rate = done * 1000 / (now - started_);
  const std::string text = ProgressText(
      {.name = name_, .position = position_, .count = count_, .done = done, .total = total,
       .bytesPerSecond = rate});
  const std::string line = RedrawnLine(text, drawnColumns_);
  broken_ = !platform_.WriteMessage(Stream::kError, line.data(), line.size()).ok();
  drawn_ = true;
  drawnColumns_ = std::max(drawnColumns_, Columns(text));
}

void ProgressDisplay::Ended() {
  if (!drawn_) return;
  drawn_ = false;
  const std::string line = ClearedLine(drawnColumns_);
  drawnColumns_ = 0;
  if (!broken_) (void)platform_.WriteMessage(Stream::kError, line.data(), line.size());
}

}  // namespace vorlex
