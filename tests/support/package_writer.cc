/*
 * Builds a package image as one growing byte vector. WritePackage cuts the stream into blocks and
 * compresses each with zlib, then hands them to WritePackageBlocks, which reserves a header,
 * appends the sections and records where each one landed. Header fields that depend on those
 * positions are filled in last through SetHeaderField. The remaining functions encode text and
 * word records, or generate bytes, for the streams that go into such a package.
 */
#include "package_writer.h"

#include <zlib.h>

#include <cstdlib>

#include "package/package_header.h"

namespace vorlex::testing {

// Writes the low byte first, so 0x100 becomes 00 01 00 00, and grows the buffer when the field
// reaches past its end. Passing the current size as the position therefore appends.
void PutLe32(Bytes& bytes, size_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void SetHeaderField(Bytes& package, uint32_t normalisedOffset, uint32_t value,
                    uint32_t formatVersion) {
  const bool shifted = formatVersion == kShiftedLayoutVersion &&
                       normalisedOffset >= kXmlOffsetAt;
  PutLe32(package, shifted ? normalisedOffset - 4 : normalisedOffset, value);
}

Bytes CompressBlock(const unsigned char* data, size_t size) {
  // compressBound gives the worst case for this size, so the buffer cannot be too small. compress2
  // then replaces length with the bytes actually used.
  uLongf length = compressBound(size);
  Bytes out(length);
  if (compress2(out.data(), &length, data, size, 6) != Z_OK) std::abort();
  out.resize(length);
  return out;
}

BuiltPackage WritePackage(const PackageLayout& layout) {
  std::vector<Bytes> blocks;
  // The last block takes what is left: 600 bytes with blockSize 0x100 give 256, 256 and 88. An
  // empty stream gives no blocks. blockSize must not be 0, as the loop advances by it.
  for (size_t at = 0; at < layout.stream.size(); at += layout.blockSize) {
    const size_t size = std::min<size_t>(layout.blockSize, layout.stream.size() - at);
    blocks.push_back(CompressBlock(layout.stream.data() + at, size));
  }
  return WritePackageBlocks(layout, blocks);
}

BuiltPackage WritePackageBlocks(const PackageLayout& layout,
                                const std::vector<Bytes>& blocks) {
  BuiltPackage built;
  Bytes& out = built.bytes;
  out.assign(kHeaderSize, 0);
  for (int i = 0; i < 4; ++i) out[kMagicAt + i] = static_cast<unsigned char>(kPackageMagic[i]);
  // Reserved bytes carry a pattern, so a reader that looks at them shows up.
  for (uint32_t at = 4; at < kUnpackedSizeAt; ++at) out[at] = static_cast<unsigned char>(0xA0 + at);

  auto appendXml = [&] {
    built.xmlOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), layout.xml.begin(), layout.xml.end());
  };
  if (!layout.xmlAfterDirectory) appendXml();
  built.directoryOffset = static_cast<uint32_t>(out.size());
  // The directory is a bare run of compressed sizes, 4 bytes per block, without a count or
  // offsets. Block data must follow in the same order, because a block's position is the sum of
  // the sizes before it.
  for (const Bytes& block : blocks) {
    PutLe32(out, out.size(), static_cast<uint32_t>(block.size()));
    built.compressedSizes.push_back(static_cast<uint32_t>(block.size()));
  }
  for (const Bytes& block : blocks) {
    built.blockOffsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), block.begin(), block.end());
  }
  if (layout.xmlAfterDirectory) {
    // The block data follows the directory directly, so the XML goes last.
    appendXml();
  }

  const uint32_t version = layout.formatVersion;
  SetHeaderField(out, kUnpackedSizeAt, static_cast<uint32_t>(layout.stream.size()));
  SetHeaderField(out, kBlockSizeAt, layout.blockSize);
  SetHeaderField(out, kFormatVersionAt, version);
  SetHeaderField(out, kXmlOffsetAt, built.xmlOffset, version);
  SetHeaderField(out, kXmlSizeAt, static_cast<uint32_t>(layout.xml.size()), version);
  SetHeaderField(out, kDirectoryOffsetAt, built.directoryOffset, version);
  for (uint32_t k = 0; k < 4; ++k) {
    SetHeaderField(out, kPartSizeAt + kPartSizeStride * k, layout.partSize[k], version);
  }
  return built;
}

Bytes Utf16Le(const std::u16string& text) {
  Bytes out;
  for (char16_t unit : text) {
    out.push_back(static_cast<unsigned char>(unit & 0xFF));
    out.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void AppendWordRecord(Bytes& stream, uint32_t l0, uint32_t l1, const Bytes& text) {
  PutLe32(stream, stream.size(), l0);
  PutLe32(stream, stream.size(), l1);
  stream.insert(stream.end(), text.begin(), text.end());
}

void AppendWordRecord(Bytes& stream, const std::u16string& text) {
  // The factors multiply to the byte length of the text: "school" is stored with 1 and 12.
  AppendWordRecord(stream, 1, static_cast<uint32_t>(2 * text.size()), Utf16Le(text));
}

Bytes PatternBytes(size_t count, uint32_t seed) {
  Bytes out(count);
  uint32_t state = seed * 2654435761u + 1;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short periods, so the byte comes from bits 16
    // to 23. The arithmetic wraps at 32 bits, which makes the same seed give the same bytes
    // everywhere.
    out[i] = static_cast<unsigned char>(state >> 16);
  }
  return out;
}

Bytes RecordHeader(uint32_t l0, uint32_t l1) {
  Bytes header;
  PutLe32(header, 0, l0);
  PutLe32(header, 4, l1);
  return header;
}

}  // namespace vorlex::testing
