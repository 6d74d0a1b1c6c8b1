// Builds dictionary packages in memory, field by field, for tests and the
// bundled sample.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlex::testing {

using Bytes = std::vector<unsigned char>;

struct PackageLayout {
  uint32_t blockSize = 0x100;
  // kShiftedLayoutVersion stores the fields from xmlOffset on 4 bytes early.
  uint32_t formatVersion = 0;
  Bytes stream;                        // the unpacked stream
  std::array<uint32_t, 4> partSize{};  // must add up within the stream
  Bytes xml;                           // UTF-16LE; empty: no XML section
  bool xmlAfterDirectory = false;
};

// Where the writer put things, for tests that patch a package afterwards.
struct BuiltPackage {
  Bytes bytes;
  uint32_t xmlOffset = 0;
  uint32_t directoryOffset = 0;
  std::vector<uint32_t> blockOffsets;
  std::vector<uint32_t> compressedSizes;
};

// Compresses the stream in blocks of blockSize with zlib and lays out header,
// XML section, block directory and block data.
BuiltPackage WritePackage(const PackageLayout& layout);

// Same, with the compressed blocks given (one zlib stream or any bytes each).
BuiltPackage WritePackageBlocks(const PackageLayout& layout,
                                const std::vector<Bytes>& blocks);

Bytes CompressBlock(const unsigned char* data, size_t size);

// Sets the u32 of the header field stored at normalisedOffset, taking the
// layout of version into account.
void SetHeaderField(Bytes& package, uint32_t normalisedOffset, uint32_t value,
                    uint32_t formatVersion = 0);
void PutLe32(Bytes& bytes, size_t at, uint32_t value);

// size bytes of bytes from start on.
inline Bytes Slice(const Bytes& bytes, size_t start, size_t size) {
  return Bytes(bytes.begin() + start, bytes.begin() + start + size);
}

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string AsString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Data part k of stream, whose parts have the given sizes.
inline Bytes PartOf(const Bytes& stream, const std::array<uint32_t, 4>& sizes, int k) {
  size_t start = 0;
  for (int i = 0; i < k; ++i) start += sizes[i];
  return Slice(stream, start, sizes[k]);
}

// UTF-16LE bytes of a UTF-16 string.
Bytes Utf16Le(const std::u16string& text);
// UTF-8 of a UTF-16 string without lone surrogates.
std::string Utf8(const std::u16string& text);

// Appends one word record: the two length factors and the text bytes.
void AppendWordRecord(Bytes& stream, uint32_t l0, uint32_t l1, const Bytes& text);
void AppendWordRecord(Bytes& stream, const std::u16string& text);
// A word record's header alone: its two length factors.
Bytes RecordHeader(uint32_t l0, uint32_t l1);

// A stream of count bytes that compresses poorly or well, by seed.
Bytes PatternBytes(size_t count, uint32_t seed);

}  // namespace vorlex::testing
