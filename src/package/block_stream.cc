#include "package/block_stream.h"

#include <algorithm>

#include "package/block_failure.h"
#include "package/inflate_block.h"

namespace vorlex {

BlockStream::BlockStream(Platform& platform, const OpenedPackage& package,
                         uint32_t wantedParts, RunStop* stop, uint32_t threads)
    : platform_(platform), stop_(stop), threads_(threads), header_(package.header()),
      plan_(package.parts(), header_.blockSize, header_.unpackedSize, wantedParts),
      reader_(platform, package), pool_(*this), blockCount_(package.directory().blockCount) {}

StageResult BlockStream::BeginPart(uint32_t part) {
  const PartRange& range = plan_.Range(part);
  position_ = range.start;
  end_ = range.end();
  part_ = part;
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
  const uint32_t outputSize = static_cast<uint32_t>(std::max<uint64_t>(
      std::min({uint64_t{header_.blockSize}, uint64_t{header_.unpackedSize},
                InflateBound(inputSize)}),
      1));
  if (const Status started = pool_.Start(platform_, threads_, inputSize, outputSize, blockCount_);
      !started.ok()) {
    startResult_ = BlockFailure(Failure::kNotEnoughMemory, started.code());
  }
  return startResult_;
}

bool BlockStream::ReadNext(BlockJob& job) {
  BlockVisit visit;
  if (!plan_.NextVisit(visit)) return false;
  job.block = visit.block;
  job.expected = visit.length;
  job.failure = reader_.Read(visit.block, job.input, job.offset, job.compressedSize);
  return true;
}

StageResult BlockStream::Next(PartBytes& bytes) {
  bytes = {};
  if (position_ == end_) return StageResult::Success();
  const uint64_t block = plan_.BlockAt(position_);
  const BlockJob* job = pool_.Current();
  // Compared by number, not by part: a part that starts in the block where the previous one ended
  // goes on with the job already inflated.
  const bool nextBlock = job == nullptr || job->block != block;
  if (const Failure stop = StopAsked(platform_, stop_, nextBlock); stop != Failure::kNone) {
    return StageResult::Failed(stop);
  }
  if (nextBlock) job = &pool_.Advance();
  if (!job->failure.ok()) {
    StageResult failure = job->failure;
    // A failure of another kind keeps the place it came with.
    if (IsBlockDamage(failure.failure)) failure.place = PlaceOf(job->block);
    return failure;
  }
  const uint64_t offsetInBlock = plan_.OffsetInBlock(position_);
  bytes.data = job->output + offsetInBlock;
  // With blockSize 100, position_ 150 and end_ 180, the offset is 50 and the piece is min(50, 30)
  // = 30 bytes.
  bytes.size = static_cast<size_t>(std::min(job->expected - offsetInBlock, end_ - position_));
  position_ += bytes.size;
  return StageResult::Success();
}

void BlockStream::SkipBlock() {
  // The refused Next left position_ unmoved, so it still lies in the damaged block. The cap at
  // end_ also covers a last block shorter than blockSize.
  const uint64_t left = header_.blockSize - plan_.OffsetInBlock(position_);
  position_ += std::min(left, end_ - position_);
}

BlockPlace BlockStream::PlaceOf(uint32_t block) const {
  const uint64_t first = uint64_t{block} * header_.blockSize;
  const uint64_t last =
      std::min<uint64_t>(first + header_.blockSize, header_.unpackedSize) - 1;
  return {block, blockCount_, part_, first, last, true};
}

}  // namespace vorlex
