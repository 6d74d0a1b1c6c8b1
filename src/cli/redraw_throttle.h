// How often a line redrawn in place may be drawn again.
#pragma once

#include <cstdint>

namespace vorlex {

// Five redraws a second at most: often enough to look alive, rarely enough
// to cost nothing and to leave the terminal readable.
inline constexpr uint64_t kRedrawMilliseconds = 200;

// The first time asked is always due; after that, once the interval has
// passed since the last time that was.
class RedrawThrottle {
 public:
  explicit RedrawThrottle(uint64_t interval = kRedrawMilliseconds) : interval_(interval) {}
  bool Due(uint64_t now) {
    if (drawn_ && now - last_ < interval_) return false;
    drawn_ = true;
    last_ = now;
    return true;
  }
  void Reset() { drawn_ = false; }

 private:
  uint64_t interval_;
  uint64_t last_ = 0;
  bool drawn_ = false;
};

}  // namespace vorlex
