// What the encoder's kernels share: the shuffle tables, the end of each run
// and the kernels' entry points. Private to utf8_encoder*.cc.
#pragma once

#include <array>
#include <cstdint>

#include "base/utf16_units.h"
#include "base/utf8_encoder.h"

#if defined(__x86_64__) || defined(__i386__)
#define VORLEX_UTF8_X86 1
#else
#define VORLEX_UTF8_X86 0
#endif

namespace vorlex::utf8::kernels {

inline uint32_t UnitAt(const unsigned char* text, int i) {
  return text[2 * i] | static_cast<uint32_t>(text[2 * i + 1]) << 8;
}

enum class Run { kGoOn, kNoRoom, kCompose };

// Inline, as each kernel ends each word with it.
inline int Finish(Run run, const unsigned char* next, const char* out) {
  switch (run) {
    case Run::kGoOn:
      return static_cast<int>(next - reinterpret_cast<const unsigned char*>(out));
    case Run::kNoRoom:
      return 0;
    case Run::kCompose:
      break;
  }
  return kNeedsGeneralPath;
}

// The kernels, each an EncodeFunction; the caller has ruled out empty text
// and no room.
namespace scalar {
int Encode(const unsigned char* text, int unitCount, char* out, int capacity,
           const ComposeTable& table);
}  // namespace scalar

#if VORLEX_UTF8_X86

// The declarations carry their definitions' target, which must match.
namespace ssse3 {
__attribute__((target("ssse3"))) int Encode(const unsigned char* text, int unitCount, char* out,
                                            int capacity, const ComposeTable& table);
}  // namespace ssse3

namespace avx2 {
__attribute__((target("avx2"))) int Encode(const unsigned char* text, int unitCount, char* out,
                                           int capacity, const ComposeTable& table);
}  // namespace avx2

// Shuffles that pack the bytes of eight units of at most two UTF-8 bytes
// (as lead, continuation in each 16-bit lane), indexed by which units are
// ASCII, and of four units of at most three (as last, middle, first byte in
// each 32-bit lane), indexed by which are not ASCII (low nibble) and which
// take three bytes (high nibble). 0x80 clears the bytes past the end.
struct Shuffle {
  alignas(16) unsigned char bytes[16];
  uint32_t length;
};

constexpr std::array<Shuffle, 256> MakeTwoByteShuffles() {
  std::array<Shuffle, 256> shuffles{};
  for (uint32_t ascii = 0; ascii < 256; ++ascii) {
    Shuffle& s = shuffles[ascii];
    uint32_t at = 0;
    for (uint32_t unit = 0; unit < 8; ++unit) {
      s.bytes[at++] = static_cast<unsigned char>(2 * unit);
      if ((ascii >> unit & 1) == 0) s.bytes[at++] = static_cast<unsigned char>(2 * unit + 1);
    }
    s.length = at;
    while (at < 16) s.bytes[at++] = 0x80;
  }
  return shuffles;
}

constexpr std::array<Shuffle, 256> MakeThreeByteShuffles() {
  std::array<Shuffle, 256> shuffles{};
  for (uint32_t index = 0; index < 256; ++index) {
    Shuffle& s = shuffles[index];
    uint32_t at = 0;
    for (uint32_t unit = 0; unit < 4; ++unit) {
      const uint32_t length = 1 + (index >> unit & 1) + (index >> (4 + unit) & 1);
      for (uint32_t byte = length; byte > 0; --byte) {
        s.bytes[at++] = static_cast<unsigned char>(4 * unit + byte - 1);
      }
    }
    s.length = at;
    while (at < 16) s.bytes[at++] = 0x80;
  }
  return shuffles;
}

// Inline variables: one copy in the program for both SIMD kernels.
alignas(64) inline constexpr std::array<Shuffle, 256> kTwoByteShuffles = MakeTwoByteShuffles();
alignas(64) inline constexpr std::array<Shuffle, 256> kThreeByteShuffles =
    MakeThreeByteShuffles();

// Units per SIMD step, and the most bytes a step may store past its start
// (four stores of 16 bytes, the last at most 36 bytes in).
inline constexpr int kStepUnits = 16;
inline constexpr int kStepStoreReach = 64;

// The SIMD steps: 16 units in, at most kStepStoreReach bytes stored, the
// bytes written back, or -1 when the units hold a surrogate or a character
// that may compose (the scalar code then takes them).

#endif  // VORLEX_UTF8_X86

}  // namespace vorlex::utf8::kernels
