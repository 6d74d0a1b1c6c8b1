#include "package/standard_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "package/block_directory.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/heap_block.h"

namespace vorlex {
namespace {

constexpr size_t kSpoolPiece = size_t{1} << 20;

// A failure that a signal caused is the signal's.
StageResult FailedUnlessInterrupted(Platform& platform, Failure failure, const Status& status) {
  if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
  return StageResult::Failed(failure, status.code());
}

// How far the package being copied reaches, learnt as its bytes arrive:
// first its head, then what the head says (the XML section, the block
// directory), then what the directory says (the blocks any run can read).
class PackageExtent {
 public:
  // The bytes worth copying, as far as is known yet.
  uint64_t wanted() const { return wanted_; }
  // Whether more can be learnt once wanted() bytes are there.
  bool settled() const { return step_ == Step::kSettled; }

  // Learns what the first wanted() bytes of spool tell. A head without the
  // magic fails at once, so that a stream of anything else is not copied.
  StageResult Learn(Platform& platform, const PackageFile& spool) {
    if (step_ == Step::kHead) return LearnHead(platform, spool);
    step_ = Step::kSettled;
    BlockDirectory directory;
    if (StageResult r = ReadBlockDirectory(platform, spool, header_, directory); !r.ok()) return r;
    if (directory.acceptedCount == 0) return StageResult::Success();
    // Blocks past the accepted ones are refused whatever follows them; the
    // stream may end here.
    DirectoryReader entries(platform, spool, directory);
    uint32_t offset = 0;
    uint32_t size = 0;
    if (StageResult r = entries.Locate(directory.acceptedCount - 1, offset, size); !r.ok()) {
      return r;
    }
    wanted_ = std::max(wanted_, uint64_t{offset} + size);
    return StageResult::Success();
  }

 private:
  enum class Step { kHead, kDirectory, kSettled };

  StageResult LearnHead(Platform& platform, const PackageFile& spool) {
    if (StageResult r = ReadPackageHeader(platform, spool, header_); !r.ok()) return r;
    wanted_ = std::max(wanted_, uint64_t{header_.xmlOffset} + header_.xmlSize);
    step_ = Step::kSettled;
    // A directory that no run reads adds nothing.
    if (header_.blockSize == 0) return StageResult::Success();
    const uint64_t directoryEnd = header_.directoryOffset + uint64_t{4} * CountBlocks(header_);
    if (directoryEnd > UINT32_MAX) return StageResult::Success();
    wanted_ = std::max(wanted_, directoryEnd);
    step_ = Step::kDirectory;
    return StageResult::Success();
  }

  Step step_ = Step::kHead;
  uint64_t wanted_ = kHeaderSize;
  PackageHeader header_;
};

}  // namespace

// Copying stops where the package ends rather than reading the rest to
// drop it: a writer that never stops (yes | vorlex -l -) would otherwise
// keep the run waiting for ever. It learns of the stop when the run ends.
StageResult SpoolToTemporary(Platform& platform, const SpoolSource& source, File& file,
                             uint64_t& size) {
  HeapBlock piece(platform, kSpoolPiece);
  if (!piece) return StageResult::Failed(Failure::kNotEnoughMemory, piece.status().code());
  PackageFile spool;
  if (Status s = platform.CreateUnnamedTemporary(spool.file); !s.ok()) {
    return StageResult::Failed(Failure::kCreateSpoolFile, s.code());
  }
  PackageExtent extent;
  size = 0;
  for (;;) {
    if (size >= extent.wanted()) {
      if (extent.settled()) break;
      spool.size = size;
      if (StageResult r = extent.Learn(platform, spool); !r.ok()) return r;
      continue;
    }
    if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
    const size_t count =
        static_cast<size_t>(std::min<uint64_t>(kSpoolPiece, extent.wanted() - size));
    size_t got = 0;
    if (StageResult r = source(piece.get(), count, got); !r.ok()) return r;
    if (got == 0) break;
    if (Status s = platform.WriteAt(spool.file, size, piece.get(), got); !s.ok()) {
      return FailedUnlessInterrupted(platform, Failure::kWriteSpoolFile, s);
    }
    size += got;
  }
  file = std::move(spool.file);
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
