// Reading the head record: both stored layouts, the magic, short files.
#include "package/package_header.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/messages.h"
#include "memory_platform.h"
#include "package_writer.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::PutLe32;

// The example package's header, stored in the layout of version.
Bytes ExampleHeader(uint32_t version) {
  Bytes stored(kHeaderSize, 0xEE);  // reserved bytes hold something visible
  std::memcpy(stored.data(), "LXPK", 4);
  // These three fields lie below the bytes that move, so they have the same offsets in both
  // layouts, and the version can be read before the layout is known.
  PutLe32(stored, 0x1C, 0x280);
  PutLe32(stored, 0x20, 0x100);
  PutLe32(stored, 0x24, version);
  // The shifted layout stores the later fields four bytes lower: the XML offset goes to 0x48
  // instead of 0x4C, and the last part's size to 0x6C instead of 0x70.
  const uint32_t shift = version == kShiftedLayoutVersion ? 4 : 0;
  PutLe32(stored, 0x4C - shift, 0x78);
  PutLe32(stored, 0x50 - shift, 0x40);
  PutLe32(stored, 0x54 - shift, 0xB8);
  const uint32_t parts[4] = {0x20, 0x120, 0xE0, 0x60};
  // Sizes sit eight bytes apart, and the four bytes between them keep the 0xEE fill, so a read at
  // the wrong offset shows. The four sizes add up to the 0x280 stored above.
  for (uint32_t k = 0; k < 4; ++k) PutLe32(stored, 0x58 + 8 * k - shift, parts[k]);
  return stored;
}

TEST(PackageHeader, NormalisesBothLayouts) {
  // 0x00010000 and 0x00010002 are stored unshifted, so moving their fields would make the checks
  // below fail.
  for (uint32_t version : {0u, 0x00010000u, 0x00010002u, kShiftedLayoutVersion}) {
    SCOPED_TRACE(version);
    const Bytes stored = ExampleHeader(version);
    unsigned char record[kHeaderSize];
    std::memcpy(record, stored.data(), kHeaderSize);
    NormaliseHeaderLayout(record);
    const PackageHeader header = DecodePackageHeader(record);
    EXPECT_EQ(header.unpackedSize, 0x280u);
    EXPECT_EQ(header.blockSize, 0x100u);
    EXPECT_EQ(header.formatVersion, version);
    EXPECT_EQ(header.xmlOffset, 0x78u);
    EXPECT_EQ(header.xmlSize, 0x40u);
    EXPECT_EQ(header.directoryOffset, 0xB8u);
    EXPECT_EQ(header.partSize[0], 0x20u);
    EXPECT_EQ(header.partSize[1], 0x120u);
    EXPECT_EQ(header.partSize[2], 0xE0u);
    EXPECT_EQ(header.partSize[3], 0x60u);
  }
}

TEST(PackageHeader, ShiftMovesTheStoredBytesAsOneBlock) {
  unsigned char record[kHeaderSize];
  // Each byte holds its own offset, so after the move its value tells where it came from.
  for (uint32_t i = 0; i < kHeaderSize; ++i) record[i] = static_cast<unsigned char>(i);
  // Little-endian 0x00010001, written outside the ranges checked below.
  record[0x24] = 0x01; record[0x25] = 0x00; record[0x26] = 0x01; record[0x27] = 0x00;
  NormaliseHeaderLayout(record);
  for (uint32_t i = 0x30; i < 0x34; ++i) EXPECT_EQ(record[i], i);          // kept
  // Source 0x30-0x6F and target 0x34-0x73 overlap, so a plain ascending byte copy would repeat the
  // first four bytes all the way through.
  for (uint32_t i = 0x34; i < 0x74; ++i) EXPECT_EQ(record[i], i - 4);      // moved
  for (uint32_t i = 0x74; i < 0x78; ++i) EXPECT_EQ(record[i], i);          // kept
}

TEST(ReadPackageHeader, AcceptsOnlyTheMagicAndWholeHeaders) {
  enum class Outcome { kSuccess, kError, kRefusal };
  struct Case {
    const char* name;
    Bytes file;
    Outcome kind;
    const char* message;
  };
  Bytes good = ExampleHeader(0);
  Bytes lowerCase = good;
  lowerCase[3] = 'k';
  // The shifted version here shows that a wrong magic is refused in that layout too.
  Bytes otherMagic = ExampleHeader(kShiftedLayoutVersion);
  otherMagic[0] = 'X';
  const Case cases[] = {
      {"exactly 120 bytes", good, Outcome::kSuccess, nullptr},
      {"empty file", {}, Outcome::kError, MessageText(Failure::kReadHead)},
      {"119 bytes", Bytes(good.begin(), good.end() - 1), Outcome::kError,
       MessageText(Failure::kReadHead)},
      {"letter case differs", lowerCase, Outcome::kRefusal, MessageText(Failure::kUnknownFormat)},
      {"first byte differs", otherMagic, Outcome::kRefusal, MessageText(Failure::kUnknownFormat)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryPlatform platform;
    platform.AddFile("p.dic", c.file);
    PackageFile package;
    // Opening must succeed even for the empty file, so that a failure can only come from reading
    // the header.
    ASSERT_TRUE(OpenPackage(platform, "p.dic", package).ok());
    PackageHeader header;
    const StageResult result = ReadPackageHeader(platform, package, header);
    EXPECT_EQ(result.ok(), c.kind == Outcome::kSuccess);
    // A refusal has no error line, just like a success; only ok() tells those two apart.
    EXPECT_EQ(ErrorLineOf(result) == ErrorLine::kNone, c.kind != Outcome::kError);
    if (c.message != nullptr) {
      EXPECT_STREQ(MessageText(result.failure), c.message);
    }
  }
}

}  // namespace
}  // namespace vorlex
