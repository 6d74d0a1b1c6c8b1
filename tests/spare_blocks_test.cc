// The memory platform's reuse of large blocks: a leak and a double release
// are still counted, whichever block a run got, and a reused block holds
// nothing of its last user.
#include "spare_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "memory_platform.h"

namespace vorlex {
namespace {

using testing::MemoryPlatform;
using testing::SpareBlocks;

constexpr size_t kLarge = 3 * SpareBlocks::kSmallest + 5;

TEST(SpareBlocks, LeaksAndDoubleReleasesAreStillCounted) {
  SpareBlocks spare;
  // Twice: blocks from malloc, then the same blocks kept from the first round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    MemoryPlatform platform;
    platform.ReuseBlocks(spare);
    void* leaked = nullptr;
    void* twice = nullptr;
    void* small = nullptr;
    ASSERT_TRUE(platform.Allocate(kLarge, leaked).ok());
    ASSERT_TRUE(platform.Allocate(kLarge, twice).ok());
    ASSERT_TRUE(platform.Allocate(16, small).ok());
    EXPECT_EQ(platform.LiveAllocations(), 3u);
    platform.Free(twice);
    platform.Free(small);
    EXPECT_EQ(platform.BadReleases(), 0);
    platform.Free(twice);
    platform.Free(small);
    EXPECT_EQ(platform.BadReleases(), 2);
    EXPECT_EQ(platform.LiveAllocations(), 1u);
    // Released again once the store keeps it: still a bad release.
    void* other = nullptr;
    ASSERT_TRUE(platform.Allocate(kLarge, other).ok());
    platform.Free(other);
    platform.Free(other);
    EXPECT_EQ(platform.BadReleases(), 3);
    EXPECT_EQ(platform.LiveAllocations(), 1u);
  }
}

TEST(SpareBlocks, AReusedBlockHoldsNothingOfItsLastUser) {
  SpareBlocks spare;
  void* first = nullptr;
  {
    MemoryPlatform platform;
    platform.ReuseBlocks(spare);
    ASSERT_TRUE(platform.Allocate(kLarge, first).ok());
    std::memset(first, 0x5A, kLarge);
    platform.Free(first);
  }
  MemoryPlatform platform;
  platform.ReuseBlocks(spare);
  // Smaller: the kept block serves, cleared as far as asked.
  void* second = nullptr;
  ASSERT_TRUE(platform.Allocate(kLarge - 9, second).ok());
  EXPECT_EQ(second, first);
  const unsigned char* bytes = static_cast<const unsigned char*>(second);
  EXPECT_TRUE(std::all_of(bytes, bytes + kLarge - 9, [](unsigned char b) { return b == 0; }));
  platform.Free(second);
  EXPECT_EQ(platform.LiveAllocations(), 0u);
  EXPECT_EQ(platform.BadReleases(), 0);
}

}  // namespace
}  // namespace vorlex
