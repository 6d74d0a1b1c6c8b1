// The damaged blocks a check has met, for a check that goes on past them.
#pragma once

#include <algorithm>
#include <vector>

#include "failure/stage_result.h"

namespace vorlex {

// Each block once, in the order first met: a block that ends one part and
// starts the next, or one read again, is met more than once.
class BlockDamage {
 public:
  // Takes failure, which names its block (place known).
  void Add(const StageResult& failure) {
    const auto same = [&](const StageResult& known) {
      return known.place.block == failure.place.block;
    };
    if (std::none_of(blocks_.begin(), blocks_.end(), same)) blocks_.push_back(failure);
  }
  const std::vector<StageResult>& blocks() const { return blocks_; }
  bool empty() const { return blocks_.empty(); }

 private:
  std::vector<StageResult> blocks_;
};

}  // namespace vorlex
