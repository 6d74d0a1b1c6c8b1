#include "package/data_part.h"

#include <algorithm>
#include <cstring>

#include "console/report.h"
#include "console/texts.h"
#include "package/inflate_block.h"
#include "platform/owned.h"

namespace vorlex {
namespace {

template <typename... Arguments>
bool PartFails(Platform& platform, const char* message,
               Arguments... arguments) {
  ReportFailure(platform, kPartErrorCodeLine, message, arguments...);
  return false;
}

}  // namespace

bool ExtractDataPart(Platform& platform, const PackageFile& package,
                     const PackageHeader& header,
                     const BlockDirectory& directory, char* name,
                     uint32_t part, uint64_t start) {
  const size_t length = std::strlen(name);
  const char suffix[] = {'d', 'a', static_cast<char>('0' + part), '\0'};
  std::memcpy(name + length - 3, suffix, sizeof suffix);

  const uint32_t partSize = header.partSize[part];
  if (start + partSize > header.unpackedSize) {
    return PartFails(platform, kPartRangeMessage, static_cast<uint32_t>(start),
                     partSize);
  }

  // The buffers hold what real data can need: no block read beyond the file,
  // no inflation beyond a block's length or deflate's largest ratio.
  const uint32_t inputSize = static_cast<uint32_t>(
      std::max<uint64_t>(std::min<uint64_t>(directory.largestAccepted, package.size), 1));
  const uint32_t outputSize = static_cast<uint32_t>(std::max<uint64_t>(
      std::min({uint64_t{header.blockSize}, uint64_t{header.unpackedSize},
                InflateBound(inputSize)}),
      1));
  // Released in reverse order: the data file, then output, then input.
  HeapBlock input(platform, inputSize);
  HeapBlock output(platform, outputSize);
  OpenFile dataFile(platform, platform._lcreat(name, 0));
  if (!input || !output) return PartFails(platform, kNotEnoughMemoryMessage);
  if (dataFile.failed()) return PartFails(platform, kCreateDataMessage);

  uint32_t position = static_cast<uint32_t>(start);
  uint32_t remaining = partSize;
  while (remaining != 0) {
    const uint32_t block = position / header.blockSize;
    const uint32_t offsetInBlock = position % header.blockSize;
    if (block >= directory.acceptedCount) {
      return PartFails(platform, kUnplacedBlockMessage, block);
    }
    const uint32_t p = directory.offsets()[block];
    const uint32_t s = directory.sizes()[block];
    // A block larger than the file cannot be read whole.
    if (s > inputSize) return PartFails(platform, kBlockReadMessage, p, s);
    if (platform._llseek(package.handle, p, 0) != p) {
      return PartFails(platform, kBlockSeekMessage);
    }
    if (platform._lread(package.handle, input.get(), s) != s) {
      return PartFails(platform, kBlockReadMessage, p, s);
    }
    const uint32_t inflated = static_cast<uint32_t>(std::min<uint64_t>(
        header.blockSize, header.unpackedSize - uint64_t{block} * header.blockSize));
    if (!InflateBlock(output.get(), outputSize, inflated, input.get(), s)) {
      return PartFails(platform, kDecompressMessage, p, s);
    }
    const uint32_t n = std::min(inflated - offsetInBlock, remaining);
    if (platform._lwrite(dataFile.get(), output.get() + offsetInBlock, n) != n) {
      return PartFails(platform, kBlockWriteMessage);
    }
    position += n;
    remaining -= n;
  }
  return true;
}

}  // namespace vorlex
