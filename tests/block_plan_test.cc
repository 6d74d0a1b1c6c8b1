// The block plan: which blocks the wanted parts visit, in what order, and
// which parts lie too far to be extracted.
#include "package/block_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace vorlex {
namespace {

// A visit as block and length, printed readably by gtest.
using Visit = std::pair<uint32_t, uint32_t>;

// Builds ranges from sizes alone through RangesOfParts, which lays the parts end to end: {0x20,
// 0x120, 0xE0, 0x60} start at 0, 0x20, 0x140 and 0x220, and the last ends at 0x280.
PartRanges RangesOfSizes(const std::array<uint32_t, kPartCount>& sizes) {
  PackageHeader header;
  for (uint32_t k = 0; k < kPartCount; ++k) header.partSize[k] = sizes[k];
  return RangesOfParts(header);
}

TEST(BlockPlan, VisitsEachWantedBlockOnceInOrder) {
  struct Case {
    const char* name;
    std::array<uint32_t, kPartCount> sizes;
    uint32_t blockSize;
    uint32_t unpackedSize;
    // Bit k asks for part k, so 0b0101 asks for parts 0 and 2.
    uint32_t wanted;
    // Follows from sizes and unpackedSize, not from wanted: with four parts of 16 in a stream of
    // 40, part 2 would end at 48, so parts 2 and 3 are refused even when part 3 alone is wanted.
    uint32_t covered;  // parts from here on are refused
    // A length is the whole block's, cut only by the stream's end: the one-byte part at offset 5
    // visits all 6 bytes of block 0.
    std::vector<Visit> visits;
  };
  // In the 4 GiB case part 1 ends at 0x1FFFFFFFE; a sum kept in 32 bits would wrap to 0xFFFFFFFE,
  // inside the stream, and the part would pass as covered.
  const Case cases[] = {
      {"the worked example: each boundary block once", {0x20, 0x120, 0xE0, 0x60}, 0x100,
       0x280, kAllParts, 4, {{0, 0x100}, {1, 0x100}, {2, 0x80}}},
      {"one part alone", {0x20, 0x120, 0xE0, 0x60}, 0x100, 0x280, 1u << 2, 4,
       {{1, 0x100}, {2, 0x80}}},
      {"a block shared across an unwanted part, once", {20, 8, 20, 0}, 16, 48, 0b0101, 4,
       {{0, 16}, {1, 16}, {2, 16}}},
      {"parts meeting at a block's end share no block", {16, 16, 16, 0}, 16, 48, kAllParts,
       4, {{0, 16}, {1, 16}, {2, 16}}},
      {"the blocks of an unwanted part between are skipped", {16, 32, 16, 0}, 16, 64, 0b0101,
       4, {{0, 16}, {3, 16}}},
      {"empty parts visit nothing", {0, 10, 0, 6}, 16, 16, kAllParts, 4, {{0, 16}}},
      {"an empty part wanted alone", {0, 10, 0, 6}, 16, 16, 1u << 0, 4, {}},
      {"no part wanted", {10, 10, 10, 10}, 16, 40, 0, 4, {}},
      {"a one-byte part inside a block", {5, 1, 0, 0}, 16, 6, 1u << 1, 4, {{0, 6}}},
      {"the first part past the stream", {10, 0, 0, 0}, 16, 5, kAllParts, 0, {}},
      {"a part past the stream and those after it", {16, 16, 16, 16}, 16, 40, kAllParts, 2,
       {{0, 16}, {1, 16}}},
      {"a wanted part past the stream visits nothing", {16, 16, 16, 16}, 16, 40, 1u << 3, 2,
       {}},
      {"an empty part after one past the stream", {16, 16, 0, 0}, 16, 20, kAllParts, 1,
       {{0, 16}}},
      {"parts adding up past 4 GiB", {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}, 0x80000000, 0xFFFFFFFF,
       kAllParts, 1, {{0, 0x80000000}, {1, 0x7FFFFFFF}}},
      {"a part ending with the stream, in its short last block", {10, 0, 0, 30}, 16, 40,
       kAllParts, 4, {{0, 16}, {1, 16}, {2, 8}}},
      {"the last block is short where a part ends before it does", {0, 0, 0, 35}, 16, 40,
       kAllParts, 4, {{0, 16}, {1, 16}, {2, 8}}},
      {"blocks beyond the parts are not visited", {20, 0, 0, 0}, 16, 100, kAllParts, 4,
       {{0, 16}, {1, 16}}},
      {"an empty stream", {0, 0, 0, 0}, 16, 0, kAllParts, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockPlan plan(RangesOfSizes(c.sizes), c.blockSize, c.unpackedSize, c.wanted);
    for (uint32_t k = 0; k < kPartCount; ++k) EXPECT_EQ(plan.Covers(k), k < c.covered) << k;
    // Asked before the first NextVisit, while no visit has been taken yet.
    EXPECT_EQ(plan.HasVisits(), !c.visits.empty());
    std::vector<Visit> visits;
    BlockVisit visit;
    // The bound lets through one visit more than expected: enough to make the comparison below
    // fail, while a plan that never ends cannot hang the test.
    while (visits.size() <= c.visits.size() && plan.NextVisit(visit)) {
      visits.emplace_back(visit.block, visit.length);
    }
    EXPECT_EQ(visits, c.visits);
    EXPECT_FALSE(plan.NextVisit(visit));  // and stays done
  }
}

}  // namespace
}  // namespace vorlex
