// Inflates the blocks of the next few visits while the current one is used,
// and hands them back one at a time in visit order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "failure/stage_result.h"
#include "package/inflate_block.h"
#include "platform/heap_block.h"

namespace vorlex {

// One visit's block on its way through the pool.
struct BlockJob {
  unsigned char* input = nullptr;   // the block as read
  unsigned char* output = nullptr;  // the block as inflated
  uint32_t block = 0;
  uint32_t offset = 0;  // in the package
  uint32_t compressedSize = 0;
  uint32_t expected = 0;  // what it inflates to
  StageResult failure;    // set when the block cannot be had
};

// Every read happens on the calling thread, a few visits ahead of the one
// handed out; when more than one thread is to inflate, worker threads
// inflate ahead too. A block that cannot be had is handed out, failure and
// all, when its turn comes, so its user sees what visiting the blocks one by
// one would show; nothing is read after a block whose read failed.
class InflatePool {
 public:
  // Where the pool's blocks come from.
  class Source {
   public:
    // Reads the next visit's block into job.input and sets the job's other
    // fields but output, failure among them. False, the job left alone,
    // once no visit is left. Called on the calling thread alone.
    virtual bool ReadNext(BlockJob& job) = 0;

   protected:
    ~Source() = default;
  };

  // How many times a thread waiting for a change yields before it sleeps.
  // A worker yields only on a processor that neither the calling thread nor
  // an inflating worker needs, where it would hold up one with work to do.
  static constexpr uint32_t kSpins = 256;
  // How many idle workers yield at once; the others sleep at once. A few
  // take every block the calling thread reads as soon as it is read,
  // however many threads there are; more would only take processor time
  // from it.
  static constexpr uint32_t kMostYielding = 4;
  // What the blocks read ahead of the one handed out may take.
  static constexpr uint64_t kAheadBudget = uint64_t{64} << 20;
  // However few the workers, this many slots ahead where they take no
  // more than kLeastAheadBudget and the package has the blocks: while the
  // calling thread inflates a block of its own, a worker with only two
  // ahead runs out of blocks before the next read (two threads on the real
  // words: 0.19 s with two ahead, 0.13 with sixteen).
  static constexpr uint32_t kLeastAhead = 16;
  static constexpr uint64_t kLeastAheadBudget = uint64_t{4} << 20;

  // How a thread count becomes workers and slots.
  struct Layout {
    uint32_t workers = 0;
    uint32_t inflating = 0;  // workers that may inflate at once
    uint32_t slots = 1;      // the one handed out, then those read ahead
  };
  // threads inflate, the calling thread among them, so threads - 1 are
  // workers (none for 0 or 1), as many as kAheadBudget has a slot for; all
  // of them may inflate at once, but for more workers than processors one
  // fewer than the processors, so that the calling thread, which alone
  // reads and writes, keeps one of its own. Ahead of the block handed out
  // two slots for each that may inflate at once, so that each has the next
  // block waiting while it inflates, and with workers at least kLeastAhead
  // as far as kLeastAheadBudget and the package's blocks go, all as far as
  // kAheadBudget goes for slots of slotSize bytes.
  static Layout LayoutFor(uint32_t threads, uint32_t processors, uint64_t slotSize,
                          uint64_t blocks);

  explicit InflatePool(Source& source) : source_(source) {}
  ~InflatePool();
  InflatePool(const InflatePool&) = delete;
  InflatePool& operator=(const InflatePool&) = delete;

  // Allocates the slots, each holding a read of inputSize bytes and an
  // inflation of outputSize, and starts the workers for threads inflating
  // threads (0: one per processor the process may use), for a package of
  // blocks blocks. Once, before Advance.
  Status Start(Platform& platform, uint32_t threads, uint32_t inputSize, uint32_t outputSize,
               uint64_t blocks);
  // The job handed out last; null before the first Advance.
  const BlockJob* Current() const {
    return handedOut_ ? &slots_[current_ % slotCount_].job : nullptr;
  }
  // Hands back the current job and hands out the next visit's once it is
  // inflated: reads ahead first, and while a worker inflates the block
  // needed now, inflates one of the next. Not called again once a job that
  // failed its read is handed out: no visit is read after it.
  const BlockJob& Advance();

 private:
  // A slot carries one visit's job from its read to its hand-back:
  //
  //   kEmpty -> kReady -> kInflating -> kDone -> kEmpty
  //   kEmpty -> kDone  (the read failed: nothing to inflate)
  //
  // state is read and written by any thread, under mutex_ only. input and
  // output are set by Start before any worker runs, and stay. The other
  // fields belong, by state, to:
  //
  //   kEmpty      The calling thread, without the mutex: it writes visit,
  //               the job's fields (failure among them) and input's bytes,
  //               then makes the slot kReady, or kDone when the read
  //               failed, under the mutex. No worker looks past state.
  //   kReady      Nobody writes. Any thread reads visit, under the mutex,
  //               to choose what to inflate next, and claims the slot by
  //               making it kInflating under the mutex: the calling thread
  //               for the visit it needs or a later one, a worker only for
  //               a later one.
  //   kInflating  The thread that claimed it, without the mutex: it reads
  //               input, offset, compressedSize and expected, writes
  //               output's bytes and, when inflating fails, failure, then
  //               makes the slot kDone under the mutex. No other thread
  //               looks past state.
  //   kDone       The calling thread, once it has seen kDone under the
  //               mutex: it reads block, expected, output's bytes and
  //               failure without the mutex while the job is handed out,
  //               and makes the slot kEmpty under the mutex when it hands
  //               the job back. No worker looks past state.
  //
  // current_ is written by the calling thread under the mutex, which the
  // workers read it under; stopping_ and the sleepers' counts are under the
  // mutex, and so are inflating_ and ready_. processors_, mostInflating_,
  // outputSize_ and slotCount_ are set by Start before any worker runs, and
  // stay. The rest of the pool is the calling thread's.
  enum class State { kEmpty, kReady, kInflating, kDone };
  struct Slot {
    BlockJob job;
    uint64_t visit = 0;
    State state = State::kEmpty;
  };

  // Who waits for what: the calling thread for a block to be done, the
  // workers for one to inflate. Each sleeps on its own condition, so that
  // a block read wakes one worker, not all of them and the calling thread.
  struct Sleepers {
    std::condition_variable changed;
    uint32_t count = 0;     // asleep in AwaitChange, under the mutex
    uint32_t yielding = 0;  // yielding in AwaitChange before they sleep, likewise
  };

  void ReadAhead();
  void Inflate(BlockJob& job, Inflater& inflater);
  // Counts a change of state made under lock, releases lock and wakes one
  // of sleepers asleep for a change, or all of them.
  void Publish(std::unique_lock<std::mutex>& lock, Sleepers& sleepers, bool all = false);
  // Returns, lock held again, once a change is published after the call
  // (or spuriously, or when another sleeper was woken for it): yields for a
  // while first, unless kMostYielding others do, and sleeps only after
  // that, since a sleep and its wake cost a round trip to the server under
  // wine, longer than most waits here last.
  void AwaitChange(std::unique_lock<std::mutex>& lock, Sleepers& sleepers);
  Slot* FindReady();
  void Work();

  Source& source_;
  uint32_t outputSize_ = 0;
  uint32_t slotCount_ = 1;
  HeapBlock buffers_;
  HeapBlock slotBlock_;     // where slots_ live
  Slot* slots_ = nullptr;  // slotCount_ of them, made by Start
  uint64_t nextRead_ = 0;  // visit number of the next block to read
  uint64_t current_ = 0;   // visit number of the block handed out
  bool handedOut_ = false;
  bool readFailed_ = false;
  Inflater inflater_;  // the calling thread's

  std::mutex mutex_;
  Sleepers caller_;       // the calling thread, for its block
  Sleepers idleWorkers_;  // the workers, for a block to inflate
  // Changes published so far: written under the mutex, read anywhere.
  std::atomic<uint64_t> changes_{0};
  uint32_t processors_ = 1;
  // Workers inflating at once, under the mutex, and how many may (the
  // layout's).
  uint32_t inflating_ = 0;
  uint32_t mostInflating_ = 0;
  // Slots kReady, under the mutex. A worker asleep is woken only for a
  // block that no worker yielding in AwaitChange will take: where reading
  // and writing on the calling thread set the pace, a few workers keep up
  // and the rest stay asleep rather than each being woken, and yielding,
  // for a block another takes first.
  uint32_t ready_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vorlex
