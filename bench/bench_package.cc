/*
 * Builds a dictionary package in memory, compresses it block by block and writes it to disk, with
 * its word list also as a separate file on request. The stream is laid down in a fixed order of
 * offsets, notes, binary data and word records, and each part's size is taken from the stream's
 * length as the part ends, so nothing may be added out of turn. One WordMaker supplies all random
 * picks, so one pick more or less changes everything drawn after it. ReadWords decodes a file into
 * words that a caller can pass back in place of the made-up ones.
 */
#include "bench_package.h"

#include <libdeflate.h>

#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "package_writer.h"

namespace vorlex::bench {
namespace {

using testing::Bytes;

class WordMaker {
 public:
  explicit WordMaker(uint32_t seed) : random_(seed) {}

  // The kind is a percentage: 70 in 100 words are Latin, 18 Cyrillic, 11 CJK and 1 starts with a
  // character beyond the BMP.
  std::u16string Word() {
    const uint32_t kind = Pick(100);
    std::u16string word;
    if (kind < 70) {  // Latin, sometimes accented
      // At most three units and the terminator fit in each entry. The 18 entries must match the
      // Pick(18) below, and the last five carry accents.
      static const char16_t kSyllables[][4] = {u"ba", u"ce", u"di", u"fo", u"gu", u"la", u"me",
                                               u"ni", u"po", u"ru", u"sa", u"te", u"vo", u"\u00e9t",
                                               u"\u00e7a", u"\u00fcr", u"\u00f1o", u"\u00e8s"};
      for (uint32_t n = 1 + Pick(3); n > 0; --n) word += kSyllables[Pick(18)];
    } else if (kind < 88) {  // Cyrillic
      for (uint32_t n = 3 + Pick(6); n > 0; --n) word += static_cast<char16_t>(0x430 + Pick(32));
    } else if (kind < 99) {  // CJK
      for (uint32_t n = 1 + Pick(3); n > 0; --n) word += static_cast<char16_t>(0x4E00 + Pick(3000));
    } else {  // beyond the BMP
      // A surrogate pair and one CJK character: 3 units in UTF-16, 7 bytes in UTF-8.
      word += u"\U00020BB7";
      word += static_cast<char16_t>(0x4E00 + Pick(3000));
    }
    return word;
  }

  // The count must be at least 1, since it is lowered before the test and 0 would wrap to a huge
  // number.
  std::u16string Words(uint32_t count) {
    std::u16string text = Word();
    while (--count > 0) text += u' ' + Word();
    return text;
  }

  // Gives 0 to range - 1, and range must not be 0. The C++ standard fixes the output of mt19937
  // and the remainder is plain arithmetic, so a seed gives the same words with every standard
  // library.
  uint32_t Pick(uint32_t range) { return static_cast<uint32_t>(random_() % range); }

 private:
  std::mt19937 random_;
};

}  // namespace

BenchPackage WriteBenchPackage(const std::string& path, uint64_t unpackedSize,
                               uint32_t blockSize, uint32_t seed,
                               const std::string& wordListPath,
                               const std::vector<std::u16string>* realWords) {
  WordMaker maker(seed);
  testing::PackageLayout layout;
  layout.blockSize = blockSize;
  layout.xml = testing::Utf16Le(u"<?xml version=\"1.0\"?><dictionary name=\"bench\"/>");
  Bytes& stream = layout.stream;
  stream.reserve(unpackedSize + 0x10000);

  // Part 0: an index of sorted offsets, a tenth of the stream.
  uint32_t offset = 0;
  while (stream.size() < unpackedSize / 10) {
    // Steps of 1 to 90 keep the offsets strictly rising. A stream of 1 GiB gets about 26.8 million
    // of them and ends near 1.2 billion, which still fits in 32 bits.
    offset += 1 + maker.Pick(90);
    testing::PutLe32(stream, stream.size(), offset);
  }
  const size_t part0 = stream.size();
  // Part 1: notes in plain text; part 2: a little binary data.
  while (stream.size() < part0 + unpackedSize / 25) {
    const std::u16string note = maker.Words(12);
    // Keeps the low byte of each unit, so a note takes one byte a character: Cyrillic 0x0430
    // becomes 0x30, the digit 0.
    for (char16_t unit : note) stream.push_back(static_cast<unsigned char>(unit));
    stream.push_back('\n');
  }
  const size_t part1 = stream.size() - part0;
  const Bytes binary = testing::PatternBytes(unpackedSize / 100, seed);
  stream.insert(stream.end(), binary.begin(), binary.end());
  const size_t part2 = binary.size();
  // The word list: headword and definition records until the stream is full.
  const size_t wordsAt = stream.size();
  BenchPackage result{};
  size_t nextWord = 0;
  // The last record may run past the size asked for, so the result reports the stream's real
  // length.
  while (stream.size() < unpackedSize) {
    if (realWords != nullptr && !realWords->empty()) {
      // nextWord runs on from record to record and wraps by the remainder: with three words the
      // order is 0, 1, 2, 0. A record takes one word and up to three more.
      std::u16string record = (*realWords)[nextWord++ % realWords->size()];
      for (uint32_t more = maker.Pick(4); more > 0; --more) {
        record += u' ';
        record += (*realWords)[nextWord++ % realWords->size()];
      }
      testing::AppendWordRecord(stream, record);
      ++result.wordRecords;
      continue;
    }
    testing::AppendWordRecord(stream, maker.Words(1));
    testing::AppendWordRecord(stream, maker.Words(1 + maker.Pick(5)));
    result.wordRecords += 2;
  }
  layout.partSize = {static_cast<uint32_t>(part0), static_cast<uint32_t>(part1),
                     static_cast<uint32_t>(part2),
                     static_cast<uint32_t>(stream.size() - wordsAt)};

  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  std::vector<Bytes> blocks;
  for (size_t at = 0; at < stream.size(); at += blockSize) {
    const size_t size = std::min<size_t>(blockSize, stream.size() - at);
    // The buffer starts at the bound libdeflate gives for this size, so compression cannot fail
    // for lack of room, and is then cut to the length really used.
    Bytes block(libdeflate_zlib_compress_bound(compressor, size));
    block.resize(libdeflate_zlib_compress(compressor, stream.data() + at, size, block.data(),
                                          block.size()));
    blocks.push_back(std::move(block));
  }
  libdeflate_free_compressor(compressor);
  const testing::BuiltPackage built = testing::WritePackageBlocks(layout, blocks);

  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr || std::fwrite(built.bytes.data(), 1, built.bytes.size(), out) !=
                            built.bytes.size()) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fclose(out);
  if (!wordListPath.empty()) {
    std::FILE* wordList = std::fopen(wordListPath.c_str(), "wb");
    std::fwrite(stream.data() + wordsAt, 1, stream.size() - wordsAt, wordList);
    std::fclose(wordList);
  }
  result.unpackedSize = stream.size();
  result.blockSize = blockSize;
  result.packageSize = built.bytes.size();
  result.wordListSize = layout.partSize[3];
  return result;
}

std::vector<std::u16string> ReadWords(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<std::u16string> words;
  std::string line;
  while (std::getline(in, line)) {
    // UTF-8 never decodes to more UTF-16 units than it has bytes, so the line's length is enough:
    // 2 bytes of an accented letter give 1 unit, 4 bytes beyond the BMP give 2.
    std::u16string word(line.size(), u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(word.data()), static_cast<int32_t>(word.size()),
                  &length, line.data(), static_cast<int32_t>(line.size()), &error);
    if (U_FAILURE(error) || length == 0) continue;
    word.resize(static_cast<size_t>(length));
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace vorlex::bench
