// Large blocks released by memory platforms, kept for the platforms that
// come after them.
//
// A fuzz target that makes a platform for every input would otherwise have
// the system map, fault in and clear megabytes of buffers for each one, and
// ASan shadow them anew: most of its time. A platform given a SpareBlocks
// lends a kept block where one fits, and keeps the blocks freed to it; it
// still counts every allocation and release itself, so a leak or a double
// release is reported as before.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vorlex::testing {

class SpareBlocks {
 public:
  // Blocks smaller than this are left to malloc, which keeps them cheaply.
  static constexpr size_t kSmallest = size_t{64} * 1024;

  SpareBlocks() = default;
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;
  ~SpareBlocks();

  // Sets bytes at block to zero, as fresh memory from the system is.
  static void Clear(void* block, size_t bytes);
  // The smallest kept block of at least bytes, with its capacity, taken out
  // of the store; null when none fits. Its first bytes are cleared whatever
  // an earlier user left, so that a run depends on its input alone;
  // under ASan the rest of it stays poisoned, so that an overrun is reported
  // as on a block of exactly that size.
  void* Take(size_t bytes, size_t& capacity);
  // Keeps block, of capacity bytes from malloc, poisoned while spare so that
  // a use after its release is still reported; the oldest kept block is
  // freed once there are too many.
  void Keep(void* block, size_t capacity);

 private:
  std::vector<std::pair<size_t, void*>> blocks_;  // capacity, block; oldest first
};

}  // namespace vorlex::testing
