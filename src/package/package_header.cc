/*
 * Turns the first 120 bytes of a package into a PackageHeader. The magic is checked first, then
 * the older layout is shifted in place, and only then are fields decoded, since decoding knows one
 * set of offsets.
 */
#include "package/package_header.h"

#include <cstring>

#include "base/little_endian.h"

namespace vorlex {

void NormaliseHeaderLayout(unsigned char (&stored)[kHeaderSize]) {
  // The version at 0x24 lies before the moved bytes, so it reads alike in both layouts.
  if (LoadLe32(stored + kFormatVersionAt) == kShiftedLayoutVersion) {
    // The ranges overlap, hence memmove; a field stored at 0x48 lands at 0x4C, and the move ends
    // at 0x74, inside the record.
    std::memmove(stored + 0x34, stored + 0x30, 64);
  }
}

PackageHeader DecodePackageHeader(
    const unsigned char (&normalised)[kHeaderSize]) {
  PackageHeader header;
  header.unpackedSize = LoadLe32(normalised + kUnpackedSizeAt);
  header.blockSize = LoadLe32(normalised + kBlockSizeAt);
  header.formatVersion = LoadLe32(normalised + kFormatVersionAt);
  header.xmlOffset = LoadLe32(normalised + kXmlOffsetAt);
  header.xmlSize = LoadLe32(normalised + kXmlSizeAt);
  header.directoryOffset = LoadLe32(normalised + kDirectoryOffsetAt);
  for (uint32_t k = 0; k < kPartCount; ++k) {
    header.partSize[k] = LoadLe32(normalised + kPartSizeAt + kPartSizeStride * k);
  }
  return header;
}

StageResult ReadPackageHeader(Platform& platform, const PackageFile& package,
                              PackageHeader& header) {
  unsigned char stored[kHeaderSize];
  size_t got = 0;
  const Status read = ReadPackageAt(platform, package, 0, stored, kHeaderSize, got);
  if (!read.ok() || got != kHeaderSize) {
    return StageResult::Failed(Failure::kReadHead, read.code());
  }
  if (std::memcmp(stored + kMagicAt, kPackageMagic, sizeof kPackageMagic) != 0) {
    return StageResult::Failed(Failure::kUnknownFormat);
  }
  NormaliseHeaderLayout(stored);
  header = DecodePackageHeader(stored);
  return StageResult::Success();
}

}  // namespace vorlex
