// The inflated blocks of the data parts, in the order the parts visit them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "package/block_directory.h"
#include "package/inflate_block.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/owned.h"

namespace vorlex {

inline constexpr char kUnplacedBlockMessage[] =
    "\nERROR: Block data cannot be located in source file! [i=%X]\n";
inline constexpr char kBlockSeekMessage[] =
    "\nERROR: Cannot seek block data from source file!\n";
inline constexpr char kBlockReadMessage[] =
    "\nERROR: Cannot read block data from source file! [p=%X,s=%X]\n";
inline constexpr char kDecompressMessage[] =
    "\nERROR: Cannot decompress block data! [p=%X,s=%X]\n";

// One inflated block, or why there is none.
struct InflatedBlock {
  const unsigned char* data = nullptr;  // null: the block failed
  uint32_t length = 0;
  // On failure: the message, its numbers and the error code to report,
  // which is the one a run visiting the blocks one by one would report.
  const char* message = nullptr;
  uint32_t numbers[2] = {};
  uint32_t errorCode = 0;
};

// Hands out the blocks that parts 0 to 3 visit, in that order; a block that
// two parts share is read and inflated once. All platform calls are made on
// the calling thread, reading a few blocks ahead in visit order; when the
// process may use several processors, worker threads inflate ahead while the
// caller writes. A failure is handed out when its block's turn comes, so the
// parts see exactly what visiting the blocks one by one would show.
class BlockStream {
 public:
  BlockStream(Platform& platform, const PackageFile& package,
              const PackageHeader& header, const BlockDirectory& directory);
  ~BlockStream();
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;

  // Allocates the buffers and starts the workers, on the first call; false
  // when the memory is not available.
  bool Start();

  // Block index, which is the next block in visit order or the last one
  // handed out. The block stays valid until the next call.
  const InflatedBlock& Get(uint32_t index);

 private:
  enum class State { kEmpty, kReady, kInflating, kDone };
  struct Slot {
    unsigned char* input = nullptr;
    unsigned char* output = nullptr;
    uint64_t visit = 0;
    uint32_t block = 0;
    uint32_t compressedSize = 0;
    uint32_t expected = 0;
    uint32_t errorBefore = 0;  // the last error code before its read
    State state = State::kEmpty;
    InflatedBlock result;
  };
  static constexpr uint32_t kMaxSlots = 8;

  bool NextVisit(uint32_t& block);
  void ReadAhead();
  void Read(Slot& slot);
  void Inflate(Slot& slot, Inflater& inflater);
  Slot* FindReady();
  void Work();

  Platform& platform_;
  const PackageFile package_;
  const PackageHeader& header_;
  const BlockDirectory& directory_;

  // The visits still to plan: parts from nextPart_ on, blocks up to lastBlock_.
  uint32_t nextPart_ = 0;
  uint64_t partEnd_ = 0;
  uint64_t nextBlock_ = 1;
  uint64_t lastBlock_ = 0;
  uint64_t previousBlock_ = UINT64_MAX;
  bool readFailed_ = false;

  bool started_ = false;
  bool startedWell_ = false;
  uint32_t inputSize_ = 0;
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
