// Seeded, realistic dictionary packages for the benchmark.
#pragma once

#include <cstdint>
#include <string>

namespace vorlex::bench {

struct BenchPackage {
  uint64_t unpackedSize;
  uint32_t blockSize;
  uint64_t packageSize;
  uint64_t wordRecords;
  uint32_t dat3Size;
};

// Writes a package of about unpackedSize bytes: an index of sorted offsets,
// some notes and binary data, and a word list (most of the stream) of short
// UTF-16LE headwords and definitions in Latin with accents, Cyrillic and CJK,
// a few with surrogate pairs. Blocks are compressed with libdeflate. When
// dat3Path is not empty, the word list is also written there as extracted.
BenchPackage WriteBenchPackage(const std::string& path, uint64_t unpackedSize,
                               uint32_t blockSize, uint32_t seed,
                               const std::string& dat3Path);

}  // namespace vorlex::bench
