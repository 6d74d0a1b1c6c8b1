#include "package/standard_input.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/heap_block.h"

namespace vorlex {
namespace {

constexpr size_t kSpoolPiece = size_t{1} << 20;

// A failure that a signal caused is the signal's.
StageResult FailedUnlessInterrupted(Platform& platform, Failure failure, const Status& status) {
  if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
  return StageResult::Failed(failure, status.code());
}

}  // namespace

StageResult SpoolToTemporary(Platform& platform, const SpoolSource& source, File& file,
                             uint64_t& size) {
  HeapBlock piece(platform, kSpoolPiece);
  if (!piece) return StageResult::Failed(Failure::kNotEnoughMemory, piece.status().code());
  File spool;
  if (Status s = platform.CreateUnnamedTemporary(spool); !s.ok()) {
    return StageResult::Failed(Failure::kCreateSpoolFile, s.code());
  }
  size = 0;
  for (;;) {
    if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
    size_t got = 0;
    if (StageResult r = source(piece.get(), kSpoolPiece, got); !r.ok()) return r;
    if (got == 0) break;
    if (Status s = platform.WriteAt(spool, size, piece.get(), got); !s.ok()) {
      return FailedUnlessInterrupted(platform, Failure::kWriteSpoolFile, s);
    }
    size += got;
  }
  file = std::move(spool);
  return StageResult::Success();
}

StageResult OpenStandardInputFile(Platform& platform, File& file) {
  bool inPlace = false;
  if (Status s = platform.OpenStandardInput(file, inPlace); !s.ok()) {
    return StageResult::Failed(Failure::kReadStandardInput, s.code());
  }
  if (inPlace) return StageResult::Success();
  uint64_t size = 0;
  return SpoolToTemporary(platform, [&](unsigned char* buffer, size_t count, size_t& got) {
    const Status s = platform.ReadStandardInput(buffer, count, got);
    return s.ok() ? StageResult::Success()
                  : FailedUnlessInterrupted(platform, Failure::kReadStandardInput, s);
  }, file, size);
}

}  // namespace vorlex
