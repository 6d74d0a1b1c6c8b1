#include "package/data_part.h"

#include "package/block_failure.h"

namespace vorlex {

StageResult ExtractDataPart(BlockStream& blocks, uint32_t part, Destination& destination,
                            BlockDamage* damage) {
  if (StageResult r = blocks.BeginPart(part); !r.ok()) return r;
  const StageResult started = blocks.Start();
  const StageResult opened = destination.Open();
  if (!started.ok()) return started;
  if (!opened.ok()) return opened;
  bool damaged = false;
  for (;;) {
    PartBytes bytes;
    if (StageResult r = blocks.Next(bytes); !r.ok()) {
      if (damage == nullptr || !CanPassDamage(r)) {
        if (!damaged) return destination.Fail(r);
        destination.Discard();
        return r;
      }
      damage->Add(r);
      // What the destination holds before the gap is checked as it would be
      // handed on; a failure of its own ends the part here.
      if (!damaged) {
        if (StageResult own = destination.Fail(r); own.failure != r.failure) return own;
      }
      damaged = true;
      blocks.SkipBlock();
      continue;
    }
    if (bytes.size == 0) break;
    if (damaged) continue;
    if (StageResult r = destination.Write(bytes.data, bytes.size); !r.goesOn()) return r;
  }
  if (!damaged) return destination.Finish();
  destination.Discard();
  return StageResult::Success();
}

}  // namespace vorlex
