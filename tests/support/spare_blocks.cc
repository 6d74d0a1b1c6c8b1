/*
 * Keeps freed large blocks in a small store and hands them out again zeroed. Keep poisons a block
 * and adds it at the back; Take removes the best fit, lifts the poison from the bytes asked for
 * and clears them. Without ASan the poison macros do nothing.
 */
#include "spare_blocks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#if !defined(ASAN_POISON_MEMORY_REGION) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace vorlex::testing {
namespace {

// Enough for every large buffer one run holds at once.
constexpr size_t kMostKept = 16;

}  // namespace

void SpareBlocks::Clear(void* block, size_t bytes) {
  // Whole pages are handed back to the system, which gives zeros again at
  // the first touch: far cheaper than writing megabytes a run mostly leaves
  // alone.
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  const uintptr_t end = begin + bytes;
  // Rounds begin up and end down to whole pages, since only those can be handed back. With
  // 4096-byte pages, 0x3000 bytes at 0x1010 give first 0x2000 and last 0x4000, leaving 0xFF0 bytes
  // in front and 0x10 behind for memset.
  const uintptr_t first = (begin + page - 1) / page * page;
  const uintptr_t last = end / page * page;
  if (first >= last ||
      madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(block, 0, bytes);
    return;
  }
  std::memset(block, 0, first - begin);
  std::memset(reinterpret_cast<void*>(last), 0, end - last);
}

SpareBlocks::~SpareBlocks() {
  for (const auto& [capacity, block] : blocks_) {
    ASAN_UNPOISON_MEMORY_REGION(block, capacity);
    std::free(block);
  }
}

void* SpareBlocks::Take(size_t bytes, size_t& capacity) {
  auto best = blocks_.end();
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->first >= bytes && (best == blocks_.end() || it->first < best->first)) best = it;
  }
  if (best == blocks_.end()) return nullptr;
  void* block = best->second;
  capacity = best->first;
  blocks_.erase(best);
  // Comes before Clear, whose writes ASan would otherwise report.
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  Clear(block, bytes);
  return block;
}

void SpareBlocks::Keep(void* block, size_t capacity) {
  ASAN_POISON_MEMORY_REGION(block, capacity);
  blocks_.emplace_back(capacity, block);
  if (blocks_.size() > kMostKept) {
    // The 17th block pushes out the front one, which loses its poison before it goes back to
    // malloc.
    ASAN_UNPOISON_MEMORY_REGION(blocks_.front().second, blocks_.front().first);
    std::free(blocks_.front().second);
    blocks_.erase(blocks_.begin());
  }
}

}  // namespace vorlex::testing
