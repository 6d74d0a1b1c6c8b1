// The 120-byte head record of a dictionary package.
#pragma once

#include <cstdint>

#include "failure/stage_result.h"
#include "package/package_file.h"

namespace vorlex {

inline constexpr uint32_t kHeaderSize = 120;
inline constexpr uint32_t kPartCount = 4;
// The last part holds the word records.
inline constexpr uint32_t kWordListPart = kPartCount - 1;

// Field offsets in the normalised layout.
inline constexpr uint32_t kMagicAt = 0x00;
inline constexpr uint32_t kUnpackedSizeAt = 0x1C;
inline constexpr uint32_t kBlockSizeAt = 0x20;
inline constexpr uint32_t kFormatVersionAt = 0x24;
inline constexpr uint32_t kXmlOffsetAt = 0x4C;
inline constexpr uint32_t kXmlSizeAt = 0x50;
inline constexpr uint32_t kDirectoryOffsetAt = 0x54;
inline constexpr uint32_t kPartSizeAt = 0x58;  // part k at 0x58 + 8 * k
inline constexpr uint32_t kPartSizeStride = 8;

inline constexpr char kPackageMagic[4] = {'L', 'X', 'P', 'K'};
// This version stores every field from xmlOffset on four bytes earlier.
inline constexpr uint32_t kShiftedLayoutVersion = 0x00010001;

struct PackageHeader {
  uint32_t unpackedSize = 0;
  uint32_t blockSize = 0;
  uint32_t formatVersion = 0;
  uint32_t xmlOffset = 0;
  uint32_t xmlSize = 0;
  uint32_t directoryOffset = 0;
  uint32_t partSize[kPartCount] = {};
};

// Brings the stored bytes of either layout into the normalised one: for the
// shifted version the 64 bytes at 0x30 move to 0x34.
void NormaliseHeaderLayout(unsigned char (&stored)[kHeaderSize]);

// Reads the fields of a normalised record.
PackageHeader DecodePackageHeader(const unsigned char (&normalised)[kHeaderSize]);

// Reads the header from the package's start, checks the magic and
// normalises it.
StageResult ReadPackageHeader(Platform& platform, const PackageFile& package,
                              PackageHeader& header);

}  // namespace vorlex
