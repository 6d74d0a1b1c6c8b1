// Writes seed corpora for the fuzz targets, made by the package writer:
// vorlex_fuzz_seeds <directory> fills
// <directory>/{extraction,convert_wide,word_list,utf8_encoder,inflate}.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <zlib.h>

#include "example_package.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "sample_package.h"

namespace {

namespace fs = std::filesystem;
using vorlex::testing::Bytes;

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes WordList(int count, uint32_t seed) {
  Bytes words;
  for (int i = 0; i < count; ++i) {
    std::u16string text;
    for (uint32_t j = 0; j < 1 + (seed * 7 + i) % 13; ++j) {
      const char16_t ranges[] = {u'a', u'\u00e0', u'\u0430', u'\u4e00'};
      text += static_cast<char16_t>(ranges[(i + j + seed) % 4] + (i * 31 + j) % 26);
    }
    vorlex::testing::AppendWordRecord(words, text);
  }
  return words;
}

// A zlib stream of data at this level and strategy (Z_FIXED gives fixed
// Huffman blocks, level 0 stored ones, the others mostly dynamic ones).
Bytes Deflate(const Bytes& data, int level, int strategy) {
  z_stream stream = {};
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 8, strategy) != Z_OK) std::abort();
  Bytes out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<unsigned char*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// An input of fuzz_inflate: mode (0 a block of exactly size bytes, 1 a
// buffer of size bytes), size less one, then the stream.
Bytes InflateInput(int mode, size_t size, const Bytes& stream) {
  Bytes input = {static_cast<unsigned char>(mode), static_cast<unsigned char>((size - 1) & 0xFF),
                 static_cast<unsigned char>((size - 1) >> 8)};
  input.insert(input.end(), stream.begin(), stream.end());
  return input;
}

void WriteInflateSeeds(const fs::path& dir) {
  int n = 0;
  const auto write = [&](const Bytes& input) { Write(dir / ("seed" + std::to_string(n++)), input); };
  for (const uint32_t count : {1u, 100u, 5000u, 40000u}) {
    const Bytes data = vorlex::testing::PatternBytes(count, count);
    for (const auto& [level, strategy] : {std::pair{0, Z_DEFAULT_STRATEGY}, std::pair{1, Z_FIXED},
                                          std::pair{6, Z_DEFAULT_STRATEGY}, std::pair{9, Z_RLE},
                                          std::pair{6, Z_HUFFMAN_ONLY}}) {
      const Bytes stream = Deflate(data, level, strategy);
      write(InflateInput(0, count, stream));
      write(InflateInput(1, count + 7, stream));
    }
    // Near misses: output one short or one long, too small a buffer, a wrong
    // Adler-32, a truncated stream, bytes after it, a preset dictionary
    // flag, a window beyond 32 KiB.
    const Bytes stream = Deflate(data, 6, Z_DEFAULT_STRATEGY);
    write(InflateInput(0, count + 1, stream));
    if (count > 1) write(InflateInput(0, count - 1, stream));
    write(InflateInput(1, (count + 1) / 2, stream));
    Bytes wrongSum = stream;
    wrongSum.back() ^= 1;
    write(InflateInput(0, count, wrongSum));
    write(InflateInput(0, count, Bytes(stream.begin(), stream.end() - 5)));
    Bytes trailing = stream;
    trailing.insert(trailing.end(), {0x78, 0x9C, 0x03, 0x00});
    write(InflateInput(0, count, trailing));
    Bytes dictionary = stream;
    dictionary[1] = 0xBB;  // FDICT with a valid FCHECK for 0x78
    write(InflateInput(0, count, dictionary));
    Bytes window = stream;
    window[0] = 0x88;
    window[1] = 0x98;  // CINFO 8, FCHECK valid
    write(InflateInput(0, count, window));
  }
  // Made by hand: "AA" in a dynamic block that declares 288 literal/length
  // codes, and in one that declares 32 distance codes (zlib refuses both,
  // libdeflate inflates them); "A" and a match at distance code 30 in a
  // fixed block (both refuse).
  write({0x00, 0x01, 0x00, 0x78, 0x9c, 0xfd, 0xc0, 0x81, 0x08, 0x00, 0x00, 0x00, 0x00, 0x20,
         0xb6, 0xfd, 0xa5, 0x56, 0x21, 0x00, 0xc5, 0x00, 0x83});
  write({0x00, 0x01, 0x00, 0x78, 0x9c, 0x05, 0xdf, 0x81, 0x08, 0x00, 0x00, 0x00, 0x00, 0x20,
         0xb6, 0xfd, 0xa5, 0x56, 0x21, 0x00, 0xc5, 0x00, 0x83});
  write({0x00, 0x03, 0x00, 0x78, 0x9c, 0x73, 0x04, 0x3e, 0x00, 0x00, 0x00, 0x02, 0x8e, 0x01, 0x05});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_fuzz_seeds <directory>\n");
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* target : {"extraction", "convert_wide", "word_list", "utf8_encoder", "inflate"}) {
    fs::create_directories(root / target);
  }
  using namespace vorlex::testing;
  Write(root / "extraction" / "example", MakeExamplePackage().built.bytes);
  Write(root / "extraction" / "example-shifted",
        MakeExamplePackage(vorlex::kShiftedLayoutVersion).built.bytes);
  Write(root / "extraction" / "sample", WritePackage(MakeSamplePackage().layout).bytes);
  PackageLayout words;
  words.blockSize = 0x80;
  words.stream = WordList(24, 3);
  words.partSize = {0, 0, 0, static_cast<uint32_t>(words.stream.size())};
  words.xml = Utf16Le(u"<d>\u00e9</d>");
  words.xmlAfterDirectory = true;
  Write(root / "extraction" / "words", WritePackage(words).bytes);

  for (uint32_t seed = 0; seed < 4; ++seed) {
    Write(root / "word_list" / ("words" + std::to_string(seed)), WordList(10 + 10 * seed, seed));
  }
  Write(root / "convert_wide" / "latin", Bytes{0, 255, 'a', 0, 0xE9, 0, 'e', 0, 0x01, 0x03});
  Write(root / "convert_wide" / "cjk", Bytes{2, 255, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8});
  // Capacity (255: the worst case), alignment, then two steps of mixed
  // text: Latin with a mark, Cyrillic, CJK and a pair; then a pair across steps.
  Bytes mixed = {255, 1};
  const Bytes text = Utf16Le(u"d\u00e9ja\u0301 \u0432\u043e\u0434\u0430 \u65e5\u672c abcdef"
                             u"g\U0001F600hij");
  mixed.insert(mixed.end(), text.begin(), text.end());
  Write(root / "utf8_encoder" / "mixed", mixed);
  Bytes split = {200, 0};
  const Bytes splitText = Utf16Le(u"\u00e9\u0432\u65e5abcdefghijkl\U0001F600\u00e9\u0432\u65e5");
  split.insert(split.end(), splitText.begin(), splitText.end());
  Write(root / "utf8_encoder" / "split-pair", split);
  WriteInflateSeeds(root / "inflate");
  return 0;
}
