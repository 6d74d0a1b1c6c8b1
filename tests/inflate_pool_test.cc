// The inflate pool: blocks come back in visit order however many workers
// inflate ahead, reads run ahead only as far as the slots go, which the
// budget bounds at any thread count, and a block that cannot be had is
// handed out in its turn.
#include "package/inflate_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "memory_platform.h"
#include "package_writer.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::MemoryPlatform;

constexpr uint32_t kBlockLength = 64;
constexpr uint32_t kVisits = 24;
constexpr uint32_t kNone = UINT32_MAX;

// Visit v reads block 10 + v from offset 1000 * v, which inflates to bytes
// of its own.
class MadeUpBlocks final : public InflatePool::Source {
 public:
  MadeUpBlocks() {
    for (uint32_t v = 0; v < kVisits; ++v) {
      raw.push_back(testing::PatternBytes(kBlockLength, v));
      compressed.push_back(testing::CompressBlock(raw.back().data(), kBlockLength));
      largest = std::max(largest, static_cast<uint32_t>(compressed.back().size()));
    }
  }

  bool ReadNext(BlockJob& job) override {
    if (readDuring.size() == kVisits) return false;
    const uint32_t v = static_cast<uint32_t>(readDuring.size());
    readDuring.push_back(handedOut);
    const Bytes& bytes = compressed[v];
    std::copy(bytes.begin(), bytes.end(), job.input);
    job.block = 10 + v;
    job.offset = 1000 * v;
    job.compressedSize = static_cast<uint32_t>(bytes.size());
    if (v == damaged) job.input[job.compressedSize - 1] ^= 1;  // the Adler-32 no longer matches
    job.expected = kBlockLength;
    job.failure = v == unreadable
                      ? StageResult::Failed(Failure::kReadBlock, EIO, job.offset, 7)
                      : StageResult::Success();
    return true;
  }

  std::vector<Bytes> raw;
  std::vector<Bytes> compressed;
  uint32_t largest = 0;
  uint32_t unreadable = kNone;
  uint32_t damaged = kNone;
  uint64_t handedOut = 0;  // kept by the test: the jobs handed out so far
  std::vector<uint64_t> readDuring;  // by visit: the jobs handed out when it was read
};

TEST(InflatePool, HandsBackEachBlockInVisitOrderReadingAheadAsFarAsItsSlots) {
  struct Case {
    const char* name;
    uint32_t threads;     // 0: the processors'
    uint32_t processors;
    uint32_t inputSize;  // 0: the largest block's
    uint32_t slots;      // the one handed out, and those read ahead of it
    uint64_t blocks = kVisits;  // the package's
  };
  const Case cases[] = {
      {"one thread: no worker, nothing ahead", 1, 4, 0, 1},
      {"two threads: one worker, the least ahead", 2, 1, 0, 17},
      {"seven threads: six workers, the least ahead", 7, 2, 0, 17},
      {"sixteen threads: two ahead a worker, more slots than visits", 16, 32, 0, 31},
      {"sixteen threads on two processors: slots for the one inflating at a time", 16, 2, 0,
       17},
      {"no count: one thread a processor", 0, 3, 0, 17},
      {"no count, one processor", 0, 1, 0, 1},
      {"large blocks: the least ahead only as far as its budget goes", 2, 1, 1u << 20, 4},
      {"a package of few blocks: the least ahead only as far as they go", 2, 1, 0, 6, 5},
      {"no more ahead than the budget holds", 8, 8, 33u << 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.SetProcessorCount(c.processors);
    MadeUpBlocks blocks;
    InflatePool pool(blocks);
    const uint32_t inputSize = c.inputSize != 0 ? c.inputSize : blocks.largest;
    ASSERT_TRUE(pool.Start(platform, c.threads, inputSize, kBlockLength, c.blocks).ok());
    EXPECT_EQ(pool.Current(), nullptr);

    std::vector<uint64_t> readDuring;
    for (uint32_t v = 0; v < kVisits; ++v) {
      SCOPED_TRACE(v);
      readDuring.push_back(v < c.slots ? 0 : v - (c.slots - 1));
      blocks.handedOut = v;
      const BlockJob& job = pool.Advance();
      EXPECT_EQ(pool.Current(), &job);
      ASSERT_TRUE(job.failure.ok());
      EXPECT_EQ(job.block, 10 + v);
      EXPECT_EQ(Bytes(job.output, job.output + job.expected), blocks.raw[v]);
    }
    EXPECT_EQ(blocks.readDuring, readDuring);
  }
}

// However many threads are asked for, on however many processors, the
// slots read ahead stay within the budget: a slot holds a block as read, up
// to twice the block size (the largest the directory accepts), and as
// inflated. Past the processors the workers asked for are all there, but
// no more inflate at once than leave the calling thread a processor, and
// the slots are for those alone.
TEST(InflatePool, ReadsAheadWithinTheBudgetAtEveryThreadCountAndBlockSize) {
  const uint32_t threadCounts[] = {1, 2, 7, 16, 64, 1024};
  const uint32_t processorCounts[] = {1, 2, 15, 4096};
  const uint64_t blockSizes[] = {0x100, 64 << 10, 1 << 20, 11 << 20, 22 << 20, 64 << 20,
                                 UINT32_MAX};
  for (const uint32_t threads : threadCounts) {
    for (const uint32_t processors : processorCounts) {
      for (const uint64_t blockSize : blockSizes) {
        SCOPED_TRACE(::testing::Message() << threads << " threads, " << processors
                                          << " processors, blocks of " << blockSize);
        const uint64_t slotSize = 3 * blockSize;
        const uint64_t fits = InflatePool::kAheadBudget / slotSize;
        const InflatePool::Layout layout =
            InflatePool::LayoutFor(threads, processors, slotSize, UINT32_MAX);
        const uint64_t ahead = layout.slots - 1;
        EXPECT_LE(ahead * slotSize, InflatePool::kAheadBudget);
        // The workers asked for, as far as the budget has a slot for each.
        EXPECT_EQ(layout.workers, std::min<uint64_t>(threads - 1, fits));
        EXPECT_LE(layout.inflating, layout.workers);
        if (layout.workers < processors) {
          EXPECT_EQ(layout.inflating, layout.workers);
        } else {
          EXPECT_EQ(layout.inflating, std::max<uint32_t>(processors, 2) - 1);
        }
        // Two for each that inflates at once as far as the budget goes, and
        // more only within the small allowance that few workers get.
        EXPECT_GE(ahead, std::min<uint64_t>(2 * layout.inflating, fits));
        if (ahead > 2 * uint64_t{layout.inflating}) {
          EXPECT_LE(ahead, InflatePool::kLeastAhead);
          EXPECT_LE(ahead * slotSize, InflatePool::kLeastAheadBudget);
        }
        if (layout.workers == 0) {
          EXPECT_EQ(ahead, 0u);
        }
      }
    }
  }
}

TEST(InflatePool, HandsOutABlockThatCannotBeHadInItsTurn) {
  struct Case {
    const char* name;
    uint32_t threads;
    uint32_t unreadable;
    uint32_t damaged;
  };
  const Case cases[] = {
      {"the first block unreadable", 3, 0, kNone},
      {"a block read ahead unreadable", 3, 4, kNone},
      {"a block read far ahead unreadable", 16, 20, kNone},
      {"a block unreadable, read alone", 1, 4, kNone},
      {"the first block damaged", 3, kNone, 0},
      {"a block inflated ahead damaged", 3, kNone, 5},
      {"a block inflated far ahead damaged", 16, kNone, 20},
      {"a block damaged, inflated alone", 1, kNone, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    MadeUpBlocks blocks;
    blocks.unreadable = c.unreadable;
    blocks.damaged = c.damaged;
    InflatePool pool(blocks);
    ASSERT_TRUE(pool.Start(platform, c.threads, blocks.largest, kBlockLength, kVisits).ok());

    for (uint32_t v = 0; v < kVisits; ++v) {
      SCOPED_TRACE(v);
      blocks.handedOut = v;
      const BlockJob& job = pool.Advance();
      if (v == c.unreadable) {
        EXPECT_EQ(job.failure.failure, Failure::kReadBlock);
        EXPECT_EQ(job.failure.numbers[0], 1000 * v);
        EXPECT_EQ(job.failure.code, EIO);
        break;
      }
      if (v == c.damaged) {
        EXPECT_EQ(job.failure.failure, Failure::kDecompressBlock);
        EXPECT_EQ(job.failure.numbers[0], 1000 * v);
        EXPECT_EQ(job.failure.numbers[1], blocks.compressed[v].size());
        EXPECT_TRUE(job.failure.place.inBlockStream);
        continue;
      }
      ASSERT_TRUE(job.failure.ok());
      EXPECT_EQ(Bytes(job.output, job.output + job.expected), blocks.raw[v]);
    }
    // Nothing is read after a block that could not be.
    EXPECT_EQ(blocks.readDuring.size(), c.unreadable == kNone ? kVisits : c.unreadable + 1);
  }
}

}  // namespace
}  // namespace vorlex
