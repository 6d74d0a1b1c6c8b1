// UTF-16LE to UTF-8 in one pass, with SIMD where the processor has it, that
// also tells whether any character may compose with its neighbours (such
// text takes the converter's general way). No Unicode library is needed:
// which characters may compose comes from the caller.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlex::utf8 {

// Which characters may compose. The caller fills bmp completely (bit c for
// U+0000..U+FFFF, surrogates clear) and names a test for the characters
// beyond the BMP, then calls PrepareComposeTable before the first use.
struct ComposeTable {
  uint32_t bmp[2048] = {};
  bool (*supplementaryMayCompose)(char32_t) = nullptr;
  // Derived by PrepareComposeTable: a coarse screen of the 256 pages of the
  // BMP (a page passes when pageScreenHigh[page >> 4] & pageScreenLow[page &
  // 15] is zero) so that SIMD code looks at the bits only where it must.
  uint8_t pageScreenHigh[16] = {};
  uint8_t pageScreenLow[16] = {};
  // Also derived: for each page, 0xFF for each row of 16 characters that
  // holds one that may compose. Scripts whose page holds marks (Greek,
  // Cyrillic, kana) pass the page screen but rarely a row of marks.
  uint8_t rowScreen[256][16] = {};
  // Also derived: whether any ASCII character may compose.
  bool asciiMayCompose = true;
};

// Derives the page screen from bmp; the screen may let too much through to
// the exact test, never too little.
void PrepareComposeTable(ComposeTable& table);

inline bool BmpMayCompose(const ComposeTable& table, uint32_t unit) {
  return (table.bmp[unit >> 5] >> (unit & 31) & 1) != 0;
}

// What Encode returns when a character may compose.
inline constexpr int kNeedsGeneralPath = -1;

using EncodeFunction = int (*)(const unsigned char*, int, char*, int, const ComposeTable&);
// The implementation for the processor, chosen on the first call.
EncodeFunction BestEncodeFunction();

// Converts unitCount UTF-16LE code units (any alignment) into out: surrogate
// pairs become four bytes, a lone surrogate U+FFFD. Returns the bytes
// written, 0 when they do not fit in capacity, kNeedsGeneralPath when a
// character may compose; of the last two, the one met first in the text.
// Bytes of out past the length returned may be overwritten. Inline, as it is
// called for each word.
inline int Encode(const unsigned char* utf16le, int unitCount, char* out, int capacity,
                  const ComposeTable& table) {
  static const EncodeFunction best = BestEncodeFunction();
  if (unitCount <= 0 || capacity <= 0) return 0;
  return best(utf16le, unitCount, out, capacity, table);
}

// The implementations, for tests and the benchmark; Encode uses the best
// one the processor runs.
enum class Kernel { kScalar, kSsse3, kAvx2 };
const char* KernelName(Kernel kernel);
std::vector<Kernel> AvailableKernels();
Kernel BestKernel();
int EncodeWith(Kernel kernel, const unsigned char* utf16le, int unitCount, char* out,
               int capacity, const ComposeTable& table);

}  // namespace vorlex::utf8
