// The bytes of the four data parts, inflated from their blocks in order.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "failure/stage_result.h"
#include "package/block_directory.h"
#include "package/block_plan.h"
#include "package/block_reader.h"
#include "package/inflate_block.h"
#include "package/opened_package.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/heap_block.h"

namespace vorlex {

// A piece of a data part, valid until the stream's next call.
struct PartBytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// Plans the visits over the parts the opened package lays out: the parts are
// visited in order, a block that ends one part and starts the next inflated
// once. All platform calls are made on the calling thread, reading a few
// blocks ahead; when the process may use several processors, worker threads
// inflate ahead while the caller writes. A failure is handed
// out when its block's turn comes, so the parts see exactly what visiting
// the blocks one by one would show.
class BlockStream {
 public:
  // Only the parts whose bits are set in wantedParts (bit k for part k) are
  // read; BeginPart takes those alone.
  BlockStream(Platform& platform, const OpenedPackage& package,
              uint32_t wantedParts = kAllParts);
  ~BlockStream();
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;

  // Makes part (the next one, 0 to 3) current; refuses a part that reaches
  // past the unpacked stream.
  StageResult BeginPart(uint32_t part);
  // Allocates the buffers and starts the workers, on the first call.
  StageResult Start();
  // The current part's next bytes; none once the part is complete. Refuses
  // to go on to another block once a signal asked the run to stop.
  StageResult Next(PartBytes& bytes);

 private:
  enum class State { kEmpty, kReady, kInflating, kDone };
  struct Slot {
    unsigned char* input = nullptr;
    unsigned char* output = nullptr;
    uint64_t visit = 0;
    uint32_t block = 0;
    uint32_t offset = 0;  // in the package
    uint32_t compressedSize = 0;
    uint32_t expected = 0;
    State state = State::kEmpty;
    StageResult failure;  // set when the block cannot be had
  };
  static constexpr uint32_t kMaxWorkers = 2;
  static constexpr uint32_t kMaxSlots = 1 + 2 * kMaxWorkers;
  // What the blocks read ahead of the one being written may take.
  static constexpr uint64_t kAheadBudget = uint64_t{64} << 20;

  void ReadAhead();
  void Read(Slot& slot);
  void Inflate(Slot& slot, Inflater& inflater);
  const Slot& AdvanceToNextVisit();
  Slot* FindReady();
  void Work();

  Platform& platform_;
  const PackageHeader& header_;
  BlockReader reader_;  // the calling thread's

  BlockPlan plan_;
  uint64_t position_ = 0;  // in the unpacked stream
  uint64_t end_ = 0;       // of the current part
  bool readFailed_ = false;

  bool started_ = false;
  StageResult startResult_;
  uint32_t outputSize_ = 0;
  uint32_t slotCount_ = 1;
  HeapBlock buffers_;
  Slot slots_[kMaxSlots];
  uint64_t nextRead_ = 0;  // visit number of the next block to read
  uint64_t current_ = 0;   // visit number of the block handed out
  bool handedOut_ = false;
  Inflater inflater_;  // the calling thread's

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vorlex
