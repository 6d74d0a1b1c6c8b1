#include "package/block_stream.h"

#include <algorithm>
#include <system_error>

#include "package/block_failure.h"

namespace vorlex {

BlockStream::BlockStream(Platform& platform, const OpenedPackage& package,
                         uint32_t wantedParts)
    : platform_(platform), header_(package.header()), reader_(platform, package),
      plan_(package.parts(), header_.blockSize, header_.unpackedSize, wantedParts) {}

BlockStream::~BlockStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

StageResult BlockStream::BeginPart(uint32_t part) {
  const PartRange& range = plan_.Range(part);
  position_ = range.start;
  end_ = range.end();
  if (!plan_.Covers(part)) {
    return BlockFailure(Failure::kPartOutsideData, 0, static_cast<uint32_t>(range.start),
                       range.size);
  }
  return StageResult::Success();
}

StageResult BlockStream::Start() {
  if (started_) return startResult_;
  started_ = true;
  // Parts without a block to visit need no buffer at all.
  if (!plan_.HasVisits()) return startResult_;
  // The buffers hold what real data can need: no block read beyond the file,
  // no inflation beyond a block's length or deflate's largest ratio.
  const uint32_t inputSize = reader_.InputSize();
  outputSize_ = static_cast<uint32_t>(std::max<uint64_t>(
      std::min({uint64_t{header_.blockSize}, uint64_t{header_.unpackedSize},
                InflateBound(inputSize)}),
      1));
  // The block being written, and ahead of it up to two per worker (one per
  // further processor, at most two), as far as kAheadBudget goes: memory
  // follows the block size, not the machine.
  const uint64_t slotSize = uint64_t{inputSize} + outputSize_;
  uint32_t workers = std::min<uint32_t>(platform_.ProcessorCount() - 1, kMaxWorkers);
  const uint32_t ahead =
      static_cast<uint32_t>(std::min<uint64_t>(2 * workers, kAheadBudget / slotSize));
  workers = std::min(workers, ahead);
  slotCount_ = 1 + ahead;
  buffers_ = HeapBlock(platform_, slotCount_ * slotSize);
  if (!buffers_) {
    startResult_ = BlockFailure(Failure::kNotEnoughMemory, buffers_.status().code());
    return startResult_;
  }
  for (uint32_t i = 0; i < slotCount_; ++i) {
    slots_[i].input = buffers_.get() + i * slotSize;
    slots_[i].output = slots_[i].input + inputSize;
  }
  for (uint32_t i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; the calling thread inflates what is left
    }
  }
  return startResult_;
}

void BlockStream::Read(Slot& slot) {
  slot.failure = reader_.Read(slot.block, slot.input, slot.offset, slot.compressedSize);
}

void BlockStream::Inflate(Slot& slot, Inflater& inflater) {
  if (!inflater.Inflate(slot.output, outputSize_, slot.expected, slot.input,
                        slot.compressedSize)) {
    slot.failure = BlockFailure(Failure::kDecompressBlock, 0, slot.offset, slot.compressedSize);
  }
}

void BlockStream::ReadAhead() {
  while (!readFailed_ && nextRead_ < current_ + slotCount_) {
    BlockVisit visit;
    if (!plan_.NextVisit(visit)) return;
    // Free: the slots of visits before current_ have been handed back.
    Slot& slot = slots_[nextRead_ % slotCount_];
    slot.visit = nextRead_++;
    slot.block = visit.block;
    slot.expected = visit.length;
    Read(slot);
    readFailed_ = !slot.failure.ok();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = readFailed_ ? State::kDone : State::kReady;
    }
    changed_.notify_all();
  }
}

StageResult BlockStream::Next(PartBytes& bytes) {
  bytes = {};
  if (position_ == end_) return StageResult::Success();
  const uint64_t block = plan_.BlockAt(position_);
  const Slot* slot = &slots_[current_ % slotCount_];
  if (!handedOut_ || slot->block != block) {
    if (platform_.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
    slot = &AdvanceToNextVisit();
  }
  if (!slot->failure.ok()) return slot->failure;
  const uint64_t offsetInBlock = plan_.OffsetInBlock(position_);
  bytes.data = slot->output + offsetInBlock;
  bytes.size = static_cast<size_t>(std::min(slot->expected - offsetInBlock, end_ - position_));
  position_ += bytes.size;
  return StageResult::Success();
}

// Hands back the block of the last visit and waits for the next one; while a
// worker inflates the block needed now, inflates one of the next.
const BlockStream::Slot& BlockStream::AdvanceToNextVisit() {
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
    Slot* job = slot.state == State::kReady ? &slot : FindReady();
    if (job == nullptr) {
      changed_.wait(lock);
      continue;
    }
    job->state = State::kInflating;
    lock.unlock();
    Inflate(*job, inflater_);
    lock.lock();
    job->state = State::kDone;
    changed_.notify_all();
  }
  return slot;
}

// The first block waiting to be inflated after the one the caller needs
// next, which the caller inflates itself unless a worker got to it first.
BlockStream::Slot* BlockStream::FindReady() {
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

void BlockStream::Work() {
  Inflater inflater;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || FindReady() != nullptr; });
    if (stopping_) return;
    Slot& slot = *FindReady();
    slot.state = State::kInflating;
    lock.unlock();
    Inflate(slot, inflater);
    lock.lock();
    slot.state = State::kDone;
    changed_.notify_all();
  }
}

}  // namespace vorlex
