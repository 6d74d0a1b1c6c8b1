#include "package/inflate_pool.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "package/block_failure.h"

namespace vorlex {

InflatePool::~InflatePool() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    Publish(lock, idleWorkers_, true);
  }
  for (std::thread& worker : workers_) worker.join();
  if (slots_ != nullptr) std::destroy_n(slots_, slotCount_);
}

InflatePool::Layout InflatePool::LayoutFor(uint32_t threads, uint32_t processors,
                                           uint64_t slotSize, uint64_t blocks) {
  const uint64_t size = std::max<uint64_t>(slotSize, 1);
  const uint64_t fits = kAheadBudget / size;
  const uint32_t workers =
      static_cast<uint32_t>(std::min<uint64_t>(threads > 1 ? threads - 1 : 0, fits));
  const uint32_t inflating =
      workers >= processors ? std::min(workers, std::max<uint32_t>(processors, 2) - 1) : workers;
  const uint64_t least =
      workers > 0 ? std::min<uint64_t>({kLeastAhead, kLeastAheadBudget / size, blocks}) : 0;
  const uint64_t ahead = std::min(std::max(uint64_t{2} * inflating, least), fits);
  return {.workers = workers, .inflating = inflating, .slots = 1 + static_cast<uint32_t>(ahead)};
}

Status InflatePool::Start(Platform& platform, uint32_t threads, uint32_t inputSize,
                          uint32_t outputSize, uint64_t blocks) {
  outputSize_ = outputSize;
  // Memory follows the block size and the budget, not the thread count.
  const uint64_t slotSize = uint64_t{inputSize} + outputSize;
  const uint32_t processors = platform.ProcessorCount();
  const Layout layout =
      LayoutFor(threads != 0 ? threads : processors, processors, slotSize, blocks);
  processors_ = processors;
  mostInflating_ = layout.inflating;
  slotCount_ = layout.slots;
  slotBlock_ = HeapBlock(platform, slotCount_ * sizeof(Slot));
  if (!slotBlock_) return slotBlock_.status();
  slots_ = slotBlock_.get<Slot>();
  std::uninitialized_value_construct_n(slots_, slotCount_);
  buffers_ = HeapBlock(platform, slotCount_ * slotSize);
  if (!buffers_) return buffers_.status();
  for (uint32_t i = 0; i < slotCount_; ++i) {
    slots_[i].job.input = buffers_.get() + i * slotSize;
    slots_[i].job.output = slots_[i].job.input + inputSize;
  }
  for (uint32_t i = 0; i < layout.workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; the calling thread inflates what is left
    }
  }
  return Status::Ok();
}

void InflatePool::ReadAhead() {
  while (!readFailed_ && nextRead_ < current_ + slotCount_) {
    // Free: the slots of visits before current_ have been handed back.
    Slot& slot = slots_[nextRead_ % slotCount_];
    if (!source_.ReadNext(slot.job)) return;
    slot.visit = nextRead_++;
    readFailed_ = !slot.job.failure.ok();
    std::unique_lock<std::mutex> lock(mutex_);
    slot.state = readFailed_ ? State::kDone : State::kReady;
    if (!readFailed_) ++ready_;
    Publish(lock, readFailed_ ? caller_ : idleWorkers_);
  }
}

void InflatePool::Inflate(BlockJob& job, Inflater& inflater) {
  if (!inflater.Inflate(job.output, outputSize_, job.expected, job.input, job.compressedSize)) {
    job.failure = BlockFailure(Failure::kDecompressBlock, 0, job.offset, job.compressedSize);
  }
}

const BlockJob& InflatePool::Advance() {
  if (handedOut_) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_[current_ % slotCount_].state = State::kEmpty;
    ++current_;
  }
  handedOut_ = true;
  ReadAhead();
  Slot& slot = slots_[current_ % slotCount_];
  std::unique_lock<std::mutex> lock(mutex_);
  while (slot.state != State::kDone) {
    Slot* next = slot.state == State::kReady ? &slot : FindReady();
    if (next == nullptr) {
      AwaitChange(lock, caller_);
      continue;
    }
    next->state = State::kInflating;
    --ready_;
    lock.unlock();
    Inflate(next->job, inflater_);
    lock.lock();
    next->state = State::kDone;  // no other thread waits for it
  }
  return slot.job;
}

void InflatePool::Publish(std::unique_lock<std::mutex>& lock, Sleepers& sleepers, bool all) {
  changes_.fetch_add(1, std::memory_order_release);
  // A worker woken while those inflating take every turn would only sleep
  // again; one of them takes the block once it is done.
  const bool wake = sleepers.count > 0 &&
                    (&sleepers != &idleWorkers_ || stopping_ ||
                     (inflating_ < mostInflating_ && ready_ > sleepers.yielding));
  lock.unlock();
  if (!wake) return;
  if (all) {
    sleepers.changed.notify_all();
  } else {
    sleepers.changed.notify_one();
  }
}

void InflatePool::AwaitChange(std::unique_lock<std::mutex>& lock, Sleepers& sleepers) {
  const uint64_t seen = changes_.load(std::memory_order_relaxed);
  const bool freeProcessor = 1 + inflating_ + sleepers.yielding < processors_;
  const bool yields = processors_ > 1 && (&sleepers == &caller_ ||
                                          (sleepers.yielding < kMostYielding && freeProcessor));
  if (yields) {
    ++sleepers.yielding;
    lock.unlock();
    for (uint32_t i = 0; i < kSpins && changes_.load(std::memory_order_acquire) == seen; ++i) {
      std::this_thread::yield();
    }
    lock.lock();
    --sleepers.yielding;
    if (changes_.load(std::memory_order_relaxed) != seen) return;
  }
  ++sleepers.count;
  sleepers.changed.wait(lock);
  --sleepers.count;
}

// The first block waiting to be inflated after the one the caller needs
// next, which the caller inflates itself unless a worker got to it first.
InflatePool::Slot* InflatePool::FindReady() {
  Slot* first = nullptr;
  for (uint32_t i = 0; i < slotCount_; ++i) {
    Slot& slot = slots_[i];
    if (slot.state == State::kReady && slot.visit > current_ &&
        (first == nullptr || slot.visit < first->visit)) {
      first = &slot;
    }
  }
  return first;
}

void InflatePool::Work() {
  Inflater inflater;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A worker that finishes looks for the next block itself, so one kept
    // waiting by the others inflating is never the only one that could.
    while (!stopping_ && (inflating_ >= mostInflating_ || FindReady() == nullptr)) {
      AwaitChange(lock, idleWorkers_);
    }
    if (stopping_) return;
    Slot& slot = *FindReady();
    slot.state = State::kInflating;
    --ready_;
    ++inflating_;
    lock.unlock();
    Inflate(slot.job, inflater);
    lock.lock();
    --inflating_;
    slot.state = State::kDone;
    Publish(lock, caller_);
    lock.lock();
  }
}

}  // namespace vorlex
