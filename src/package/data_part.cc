#include "package/data_part.h"

#include <algorithm>
#include <cstring>

#include "console/report.h"
#include "console/texts.h"
#include "platform/owned.h"

namespace vorlex {
namespace {

// Reports with the data part's form of the ERROR line.
template <typename... Arguments>
bool PartFails(Platform& platform, uint32_t code, const char* message,
               Arguments... arguments) {
  ReportFailureWithCode(platform, kPartErrorCodeLine, code, message, arguments...);
  return false;
}

}  // namespace

bool ExtractDataPart(Platform& platform, BlockStream& blocks,
                     const PackageHeader& header, char* name, uint32_t part,
                     uint64_t start) {
  const size_t length = std::strlen(name);
  const char suffix[] = {'d', 'a', static_cast<char>('0' + part), '\0'};
  std::memcpy(name + length - 3, suffix, sizeof suffix);

  const uint32_t partSize = header.partSize[part];
  if (start + partSize > header.unpackedSize) {
    return PartFails(platform, platform.GetLastError(), kPartRangeMessage, static_cast<uint32_t>(start),
                     partSize);
  }

  const bool buffersReady = blocks.Start();
  OpenFile dataFile(platform, platform._lcreat(name, 0));
  if (!buffersReady) return PartFails(platform, platform.GetLastError(), kNotEnoughMemoryMessage);
  if (dataFile.failed()) return PartFails(platform, platform.GetLastError(), kCreateDataMessage);

  uint32_t position = static_cast<uint32_t>(start);
  uint32_t remaining = partSize;
  while (remaining != 0) {
    const InflatedBlock& block = blocks.Get(position / header.blockSize);
    if (block.data == nullptr) {
      return PartFails(platform, block.errorCode, block.message,
                       block.numbers[0], block.numbers[1]);
    }
    const uint32_t offsetInBlock = position % header.blockSize;
    const uint32_t n = std::min(block.length - offsetInBlock, remaining);
    if (platform._lwrite(dataFile.get(), block.data + offsetInBlock, n) != n) {
      return PartFails(platform, platform.GetLastError(), kBlockWriteMessage);
    }
    position += n;
    remaining -= n;
  }
  return true;
}

}  // namespace vorlex
