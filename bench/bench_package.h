// Seeded, realistic dictionary packages for the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlex::bench {

struct BenchPackage {
  uint64_t unpackedSize;
  uint32_t blockSize;
  uint64_t packageSize;
  uint64_t wordRecords;
  uint32_t wordListSize;
};

// Writes a package of about unpackedSize bytes: an index of sorted offsets,
// some notes and binary data, and a word list (most of the stream) of short
// UTF-16LE headwords and definitions in Latin with accents, Cyrillic and CJK,
// a few with surrogate pairs. Blocks are compressed with libdeflate. When
// wordListPath is not empty, the word list is also written there as extracted.
// With realWords, the word list's records are instead one to four of those
// words in their order, from the first again after the last.
BenchPackage WriteBenchPackage(const std::string& path, uint64_t unpackedSize,
                               uint32_t blockSize, uint32_t seed,
                               const std::string& wordListPath,
                               const std::vector<std::u16string>* realWords = nullptr);

// The words of a UTF-8 file with one word a line (lines that are not UTF-8
// are left out); exits when the file cannot be read.
std::vector<std::u16string> ReadWords(const std::string& path);

}  // namespace vorlex::bench
