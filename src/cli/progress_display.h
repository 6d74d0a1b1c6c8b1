// The options form's progress display: on standard error, one line per
// package redrawn in place while its blocks are inflated, cleared when the
// package's run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/options.h"
#include "cli/redraw_throttle.h"
#include "engine/run_observer.h"
#include "console/shown_text.h"
#include "platform/platform.h"

namespace vorlex {

// Whether the run shows it: --progress, or standard error a terminal and
// neither -q nor --no-progress given.
bool ShowsProgress(Platform& platform, const Options& options);

// Follows the runs of count packages, one after another.
class ProgressDisplay final : public RunObserver {
 public:
  ProgressDisplay(Platform& platform, bool shown, size_t count)
      : platform_(platform), shown_(shown), count_(count) {}

  // This, or null when the display is not shown, for the run to tell.
  RunObserver* Observer() { return shown_ ? this : nullptr; }
  // The next package's turn, before its run starts.
  void Begin(const std::string& package);

  void Reached(RunStage) override {}
  // Draws the first time, then at most once per kRedrawMilliseconds.
  void Progressed(uint64_t done, uint64_t total) override;
  void Ended() override;

 private:
  void Draw(uint64_t done, uint64_t total, uint64_t now);
  // The terminal's width now, or the usual one when it cannot be told.
  size_t Columns();

  Platform& platform_;
  bool shown_;
  size_t count_;
  size_t position_ = 0;
  ShownCharacters name_;  // as shown
  std::string_view cut_;  // for a name cut short, chosen once
  RedrawThrottle throttle_;
  uint64_t started_ = 0;  // when the first bytes were counted
  size_t drawnCells_ = 0;  // the widest line since the package's start
  bool drawn_ = false;
  bool broken_ = false;  // standard error refused a line: drawn no more
};

}  // namespace vorlex
