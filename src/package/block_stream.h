// The bytes of the four data parts, inflated from their blocks in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "failure/run_stop.h"
#include "failure/stage_result.h"
#include "package/block_plan.h"
#include "package/block_reader.h"
#include "package/inflate_pool.h"
#include "package/opened_package.h"
#include "platform/platform.h"

namespace vorlex {

// A piece of a data part, valid until the stream's next call.
struct PartBytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The parts' bytes, part after part: the plan says which blocks to visit,
// the reader reads each on the calling thread, which makes every platform
// call, and the pool inflates them a few ahead, on worker threads when more
// than one thread is to inflate. A failure is handed out when its
// block's turn comes, so the parts see exactly what visiting the blocks one
// by one would show.
class BlockStream : private InflatePool::Source {
 public:
  // Only the parts whose bits are set in wantedParts (bit k for part k) are
  // read; BeginPart takes those alone. The package's directory has been read.
  // stop, unless null, is asked besides the signal. threads inflate, the
  // calling thread among them (0: one per processor the process may use).
  BlockStream(Platform& platform, const OpenedPackage& package,
              uint32_t wantedParts = kAllParts, RunStop* stop = nullptr, uint32_t threads = 0);
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;

  // Makes part (the next one, 0 to 3) current; refuses a part that reaches
  // past the unpacked stream.
  StageResult BeginPart(uint32_t part);
  // Allocates the buffers and starts the workers, on the first call.
  StageResult Start();
  // The current part's next bytes; none once the part is complete. Refuses
  // to go on to another block once a signal asked the run to stop, and to
  // hand another piece once stop's check did. A block that cannot be had is
  // refused with its place set.
  StageResult Next(PartBytes& bytes);
  // After Next refused a block that CanPassDamage allows past: leaves the
  // current part's bytes in that block unread, so that Next goes on with
  // the next block.
  void SkipBlock();

 private:
  bool ReadNext(BlockJob& job) override;
  BlockPlace PlaceOf(uint32_t block) const;

  Platform& platform_;
  RunStop* stop_;
  uint32_t threads_;
  const PackageHeader& header_;
  BlockPlan plan_;
  BlockReader reader_;
  InflatePool pool_;
  uint64_t position_ = 0;  // in the unpacked stream
  uint64_t end_ = 0;       // of the current part
  uint32_t part_ = 0;      // the current part
  uint32_t blockCount_;    // the package's, for a block's place
  bool started_ = false;
  StageResult startResult_;
};

}  // namespace vorlex
