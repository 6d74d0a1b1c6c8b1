#include "package/data_part.h"

namespace vorlex {

StageResult ExtractDataPart(BlockStream& blocks, uint32_t part, Destination& destination) {
  if (StageResult r = blocks.BeginPart(part); !r.ok()) return r;
  const StageResult started = blocks.Start();
  const StageResult opened = destination.Open();
  if (!started.ok()) return started;
  if (!opened.ok()) return opened;
  for (;;) {
    PartBytes bytes;
    if (StageResult r = blocks.Next(bytes); !r.ok()) return destination.Fail(r);
    if (bytes.size == 0) break;
    if (StageResult r = destination.Write(bytes.data, bytes.size); !r.ok()) return r;
  }
  return destination.Finish();
}

}  // namespace vorlex
