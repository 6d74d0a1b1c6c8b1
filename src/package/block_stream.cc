#include "package/block_stream.h"

#include <algorithm>
#include <system_error>

namespace vorlex {

BlockStream::BlockStream(Platform& platform, const PackageFile& package,
                         const PackageHeader& header,
                         const BlockDirectory& directory)
    : platform_(platform), package_(package), header_(header),
      directory_(directory) {}

BlockStream::~BlockStream() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

bool BlockStream::Start() {
  if (started_) return startedWell_;
  started_ = true;
  // The buffers hold what real data can need: no block read beyond the file,
  // no inflation beyond a block's length or deflate's largest ratio.
  inputSize_ = static_cast<uint32_t>(std::max<uint64_t>(
      std::min<uint64_t>(directory_.largestAccepted, package_.size), 1));
  outputSize_ = static_cast<uint32_t>(std::max<uint64_t>(
      std::min({uint64_t{header_.blockSize}, uint64_t{header_.unpackedSize},
                InflateBound(inputSize_)}),
      1));
  // One worker per further processor, up to two; a few blocks in flight each.
  const uint32_t workers = std::min<uint32_t>(platform_.GetProcessorCount() - 1, 2);
  slotCount_ = workers == 0 ? 1 : std::min(kMaxSlots, 2 * (workers + 1) + 2);
  const uint64_t slotSize = uint64_t{inputSize_} + outputSize_;
  buffers_ = HeapBlock(platform_, slotCount_ * slotSize);
  if (!buffers_) return false;
  for (uint32_t i = 0; i < slotCount_; ++i) {
    slots_[i].input = buffers_.get() + i * slotSize;
    slots_[i].output = slots_[i].input + inputSize_;
  }
  for (uint32_t i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; the calling thread inflates what is left
    }
  }
  startedWell_ = true;
  return true;
}

// The blocks of the parts whose range lies within the stream, in order, a
// block that ends one part and starts the next counted once. A part outside
// the stream fails before it reads, so nothing after it is visited.
bool BlockStream::NextVisit(uint32_t& block) {
  for (;;) {
    while (nextBlock_ <= lastBlock_) {
      const uint64_t candidate = nextBlock_++;
      if (candidate == previousBlock_) continue;
      previousBlock_ = candidate;
      block = static_cast<uint32_t>(candidate);
      return true;
    }
    if (nextPart_ >= kPartCount) return false;
    const uint64_t start = partEnd_;
    const uint32_t size = header_.partSize[nextPart_++];
    partEnd_ = start + size;
    if (partEnd_ > header_.unpackedSize) {
      nextPart_ = kPartCount;
      return false;
    }
    if (size != 0) {
      nextBlock_ = start / header_.blockSize;
      lastBlock_ = (partEnd_ - 1) / header_.blockSize;
    }
  }
}

void BlockStream::Read(Slot& slot) {
  InflatedBlock& result = slot.result;
  result = {};
  slot.errorBefore = platform_.GetLastError();
  auto fail = [&](const char* message, uint32_t first, uint32_t second,
                  uint32_t code) {
    result.message = message;
    result.numbers[0] = first;
    result.numbers[1] = second;
    result.errorCode = code;
    readFailed_ = true;
  };
  if (slot.block >= directory_.acceptedCount) {
    return fail(kUnplacedBlockMessage, slot.block, 0, slot.errorBefore);
  }
  const uint32_t p = directory_.offsets()[slot.block];
  const uint32_t s = directory_.sizes()[slot.block];
  // A block larger than the file cannot be read whole.
  if (s > inputSize_) return fail(kBlockReadMessage, p, s, slot.errorBefore);
  if (platform_._llseek(package_.handle, p, 0) != p) {
    return fail(kBlockSeekMessage, 0, 0, platform_.GetLastError());
  }
  if (platform_._lread(package_.handle, slot.input, s) != s) {
    return fail(kBlockReadMessage, p, s, platform_.GetLastError());
  }
  slot.compressedSize = s;
  slot.expected = static_cast<uint32_t>(std::min<uint64_t>(
      header_.blockSize,
      header_.unpackedSize - uint64_t{slot.block} * header_.blockSize));
}

void BlockStream::Inflate(Slot& slot, Inflater& inflater) {
  if (inflater.Inflate(slot.output, outputSize_, slot.expected, slot.input,
                       slot.compressedSize)) {
    slot.result.data = slot.output;
    slot.result.length = slot.expected;
    return;
  }
  slot.result.message = kDecompressMessage;
  slot.result.numbers[0] = directory_.offsets()[slot.block];
  slot.result.numbers[1] = slot.compressedSize;
  slot.result.errorCode = slot.errorBefore;
}

void BlockStream::ReadAhead() {
  while (!readFailed_ && nextRead_ < current_ + slotCount_) {
    uint32_t block;
    if (!NextVisit(block)) return;
    // Free: the slots of visits before current_ have been handed back.
    Slot& slot = slots_[nextRead_ % slotCount_];
    slot.visit = nextRead_++;
    slot.block = block;
    Read(slot);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot.state = slot.result.message != nullptr ? State::kDone : State::kReady;
    }
    changed_.notify_all();
  }
}

const InflatedBlock& BlockStream::Get(uint32_t index) {
  if (handedOut_) {
    Slot& last = slots_[current_ % slotCount_];
    if (last.block == index) return last.result;
    std::lock_guard<std::mutex> lock(mutex_);
    last.state = State::kEmpty;
    ++current_;
  }
  handedOut_ = true;
  ReadAhead();
  Slot& slot = slots_[current_ % slotCount_];
  std::unique_lock<std::mutex> lock(mutex_);
  if (slot.visit != current_ || slot.block != index || slot.state == State::kEmpty) {
    // The parts asked for another block than their ranges give: cannot be.
    static const InflatedBlock kOutOfOrder = {nullptr, 0, kBlockSeekMessage, {}, 0};
    return kOutOfOrder;
  }
  // While a worker inflates the block needed now, inflate one of the next.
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
  return slot.result;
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
