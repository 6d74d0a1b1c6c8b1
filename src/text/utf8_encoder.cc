#include "text/utf8_encoder.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORLEX_UTF8_X86 1
#else
#define VORLEX_UTF8_X86 0
#endif

namespace vorlex::utf8 {
namespace {

inline uint32_t UnitAt(const unsigned char* text, int i) {
  return text[2 * i] | static_cast<uint32_t>(text[2 * i + 1]) << 8;
}

enum class Run { kGoOn, kNoRoom, kCompose };

// RFC 3629 one character at a time, for text the SIMD steps leave: units
// [i, stop), and the trail of a pair whose lead is the last of them.
Run EncodeScalar(const unsigned char* text, int& i, int stop, int unitCount,
                 unsigned char*& next, unsigned char* end, const ComposeTable& table) {
  while (i < stop) {
    uint32_t c = UnitAt(text, i);
    if ((c & 0xF800) != 0xD800) {
      if (BmpMayCompose(table, c)) return Run::kCompose;
      if (end - next >= 4) {
        // With room for a four-byte store, no branch on the value: mixed
        // scripts would make such branches mispredict. Masks, not
        // conditions: all ones from 0x80 and from 0x800 on.
        const uint32_t from80 = 0u - static_cast<uint32_t>(c >= 0x80);
        const uint32_t from800 = 0u - static_cast<uint32_t>(c >= 0x800);
        const uint32_t length = 1 - from80 - from800;
        const uint32_t two = (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8;
        const uint32_t three =
            (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
        const uint32_t word = (c & ~from80) | (two & from80 & ~from800) | (three & from800);
        const unsigned char store[4] = {static_cast<unsigned char>(word),
                                        static_cast<unsigned char>(word >> 8),
                                        static_cast<unsigned char>(word >> 16), 0};
        std::memcpy(next, store, 4);
        next += length;
        ++i;
        continue;
      }
    } else if (c < 0xDC00 && i + 1 < unitCount) {
      const uint32_t trail = UnitAt(text, i + 1);
      if ((trail & 0xFC00) == 0xDC00) {
        c = 0x10000 + ((c - 0xD800) << 10) + (trail - 0xDC00);
        if (table.supplementaryMayCompose != nullptr && table.supplementaryMayCompose(c)) {
          return Run::kCompose;
        }
        if (end - next < 4) return Run::kNoRoom;
        next[0] = static_cast<unsigned char>(0xF0 | c >> 18);
        next[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        next[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        next[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        next += 4;
        i += 2;
        continue;
      }
      c = 0xFFFD;
    } else {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      if (end - next < 1) return Run::kNoRoom;
    } else if (c < 0x800) {
      if (end - next < 2) return Run::kNoRoom;
      *next++ = static_cast<unsigned char>(0xC0 | c >> 6);
      c = 0x80 | (c & 0x3F);
    } else {
      if (end - next < 3) return Run::kNoRoom;
      *next++ = static_cast<unsigned char>(0xE0 | c >> 12);
      *next++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      c = 0x80 | (c & 0x3F);
    }
    *next++ = static_cast<unsigned char>(c);
    ++i;
  }
  return Run::kGoOn;
}

int Finish(Run run, const unsigned char* next, const char* out) {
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

int EncodeScalarAll(const unsigned char* text, int unitCount, char* out, int capacity,
                    const ComposeTable& table) {
  auto* next = reinterpret_cast<unsigned char*>(out);
  int i = 0;
  const Run run = EncodeScalar(text, i, unitCount, unitCount, next, next + capacity, table);
  return Finish(run, next, out);
}

#if VORLEX_UTF8_X86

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

alignas(64) constexpr std::array<Shuffle, 256> kTwoByteShuffles = MakeTwoByteShuffles();
alignas(64) constexpr std::array<Shuffle, 256> kThreeByteShuffles = MakeThreeByteShuffles();

// Units per SIMD step, and the most bytes a step may store past its start
// (four stores of 16 bytes, the last at most 36 bytes in).
constexpr int kStepUnits = 16;
constexpr int kStepStoreReach = 64;

// The SIMD steps: 16 units in, at most kStepStoreReach bytes stored, the
// bytes written back, or -1 when the units hold a surrogate or a character
// that may compose (the scalar code then takes them).

namespace ssse3 {
#define VORLEX_TARGET __attribute__((target("ssse3")))

// Eight units, none a surrogate, to at most 24 bytes (stores reach 28).
VORLEX_TARGET inline int EncodeEight(__m128i x, unsigned char* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  const __m128i isAscii = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(-0x80)), zero);
  const uint32_t asciiMask =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(isAscii, zero)));
  if (asciiMask == 0xFF) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(x, x));
    return 8;
  }
  const __m128i isUpToTwo = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(-0x800)), zero);
  const __m128i continuation =
      _mm_or_si128(_mm_and_si128(x, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
  // The lead of two bytes; past 0x7FF its bits beyond the byte are unused.
  const __m128i lead2 = _mm_or_si128(_mm_srli_epi16(x, 6), _mm_set1_epi16(0xC0));
  if (_mm_movemask_epi8(isUpToTwo) == 0xFFFF) {
    const __m128i first =
        _mm_or_si128(_mm_and_si128(isAscii, x), _mm_andnot_si128(isAscii, lead2));
    const __m128i pairs = _mm_or_si128(first, _mm_slli_epi16(continuation, 8));
    const Shuffle& s = kTwoByteShuffles[asciiMask];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(pairs, _mm_load_si128(reinterpret_cast<const __m128i*>(s.bytes))));
    return static_cast<int>(s.length);
  }
  const __m128i isThree = _mm_xor_si128(isUpToTwo, ones);
  const __m128i last =
      _mm_or_si128(_mm_and_si128(isAscii, x), _mm_andnot_si128(isAscii, continuation));
  const __m128i middle3 = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 6), _mm_set1_epi16(0x3F)),
                                       _mm_set1_epi16(0x80));
  const __m128i middle =
      _mm_or_si128(_mm_and_si128(isThree, middle3), _mm_andnot_si128(isThree, lead2));
  const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(x, 12), _mm_set1_epi16(0xE0));
  const __m128i low = _mm_or_si128(last, _mm_slli_epi16(middle, 8));
  const __m128i units03 = _mm_unpacklo_epi16(low, lead3);
  const __m128i units47 = _mm_unpackhi_epi16(low, lead3);
  const uint32_t m = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_xor_si128(isAscii, ones), isThree)));
  const Shuffle& s0 = kThreeByteShuffles[(m & 0xF) | (m >> 4 & 0xF0)];
  const Shuffle& s1 = kThreeByteShuffles[(m >> 4 & 0xF) | (m >> 8 & 0xF0)];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(units03, _mm_load_si128(reinterpret_cast<const __m128i*>(s0.bytes))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s0.length),
                   _mm_shuffle_epi8(units47, _mm_load_si128(reinterpret_cast<const __m128i*>(s1.bytes))));
  return static_cast<int>(s0.length + s1.length);
}

struct Units {
  __m128i a, b;
};

VORLEX_TARGET inline Units Load(const unsigned char* in) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16))};
}

// count units, then units of zero.
VORLEX_TARGET inline Units LoadPart(const unsigned char* in, int count) {
  alignas(16) unsigned char copy[2 * kStepUnits] = {};
  std::memcpy(copy, in, 2 * static_cast<size_t>(count));
  return Load(copy);
}

VORLEX_TARGET inline int Step(Units units, unsigned char* out, ptrdiff_t room,
                              unsigned char* spare, bool& spared, const ComposeTable& table) {
  const __m128i a = units.a;
  const __m128i b = units.b;
  const __m128i zero = _mm_setzero_si128();
  const __m128i surrogateBits = _mm_set1_epi16(-0x800);
  const __m128i surrogate = _mm_set1_epi16(-0x2800);  // 0xD800
  if (_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(a, surrogateBits), surrogate),
                       _mm_cmpeq_epi16(_mm_and_si128(b, surrogateBits), surrogate))) != 0) {
    return -1;
  }
  // The page of each unit through the screen, then the exact bit for those
  // it lets through.
  const __m128i pages = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i screened = _mm_and_si128(
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenHigh)),
                       _mm_and_si128(_mm_srli_epi16(pages, 4), nibble)),
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenLow)),
                       _mm_and_si128(pages, nibble)));
  uint32_t candidates =
      ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(screened, zero))) & 0xFFFF;
  if (candidates != 0) {
    alignas(16) uint16_t values[kStepUnits];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(values + 8), b);
    for (; candidates != 0; candidates &= candidates - 1) {
      if (BmpMayCompose(table, values[__builtin_ctz(candidates)])) return -1;
    }
  }
  spared = room < kStepStoreReach;
  unsigned char* const to = spared ? spare : out;
  const int first = EncodeEight(a, to);
  return first + EncodeEight(b, to + first);
}

#include "text/utf8_encoder_driver.inc"
#undef VORLEX_TARGET
}  // namespace ssse3

namespace avx2 {
#define VORLEX_TARGET __attribute__((target("avx2")))

VORLEX_TARGET inline __m256i Lanes(const unsigned char* low, const unsigned char* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

VORLEX_TARGET inline bool AnyMayCompose(__m256i v, const ComposeTable& table) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i nibble = _mm256_set1_epi16(0x0F);
  const __m256i high = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenHigh)));
  const __m256i low = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenLow)));
  // Each 16-bit lane looks its page up in its low byte; the high byte's
  // lookup of entry 0 is masked off.
  const __m256i screened = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(high, _mm256_srli_epi16(v, 12)),
                       _mm256_shuffle_epi8(low, _mm256_and_si256(_mm256_srli_epi16(v, 8), nibble))),
      _mm256_set1_epi16(0xFF));
  const __m256i passes = _mm256_cmpeq_epi16(screened, zero);
  const uint32_t passed = static_cast<uint32_t>(_mm256_movemask_epi8(passes));
  if (passed == 0xFFFFFFFF) return false;
  // Where the units the page screen stops share a page, as a word in one
  // script does, the rows of that page decide.
  uint16_t values[16];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), v);
  const uint32_t page = values[__builtin_ctz(~passed) / 2] >> 8;
  const __m256i stopped = _mm256_andnot_si256(passes, _mm256_set1_epi16(0xFF));
  const __m256i inPage =
      _mm256_cmpeq_epi16(_mm256_srli_epi16(v, 8), _mm256_set1_epi16(static_cast<short>(page)));
  if (_mm256_testc_si256(inPage, stopped)) {
    const __m256i rows = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.rowScreen[page])));
    const __m256i marked =
        _mm256_shuffle_epi8(rows, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    if (_mm256_testz_si256(marked, stopped)) return false;
  }
  // The exact bits of all 16, two gathers of the words that hold them.
  const __m256i units0 = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v));
  const __m256i units1 = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1));
  const int* words = reinterpret_cast<const int*>(table.bmp);
  const __m256i thirtyOne = _mm256_set1_epi32(31);
  const __m256i bits0 = _mm256_sllv_epi32(
      _mm256_i32gather_epi32(words, _mm256_srli_epi32(units0, 5), 4),
      _mm256_sub_epi32(thirtyOne, _mm256_and_si256(units0, thirtyOne)));
  const __m256i bits1 = _mm256_sllv_epi32(
      _mm256_i32gather_epi32(words, _mm256_srli_epi32(units1, 5), 4),
      _mm256_sub_epi32(thirtyOne, _mm256_and_si256(units1, thirtyOne)));
  return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(bits0, bits1))) != 0;
}

using Units = __m256i;

VORLEX_TARGET inline Units Load(const unsigned char* in) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
}

// count units, then units of zero: a masked load of the whole pairs (it
// touches no byte past them), and the odd last unit put in its lane; no
// branch, as the lengths of words vary.
VORLEX_TARGET inline Units LoadPart(const unsigned char* in, int count) {
  const __m256i pairs = _mm256_cmpgt_epi32(_mm256_set1_epi32(count / 2),
                                           _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i v = _mm256_maskload_epi32(reinterpret_cast<const int*>(in), pairs);
  const int last = count - 1;
  const __m256i odd = _mm256_cmpeq_epi16(
      _mm256_set1_epi16(static_cast<short>((count & 1) != 0 ? last : -1)),
      _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  return _mm256_blendv_epi8(v, _mm256_set1_epi16(static_cast<short>(UnitAt(in, last))), odd);
}

// Stores go to out where they all fit in room, else to spare.
VORLEX_TARGET inline int Step(Units v, unsigned char* out, ptrdiff_t room, unsigned char* spare,
                              bool& spared, const ComposeTable& table) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i upperBits = _mm256_set1_epi16(-0x800);
  const __m256i upper = _mm256_and_si256(v, upperBits);
  const __m256i isAscii = _mm256_cmpeq_epi16(_mm256_and_si256(v, _mm256_set1_epi16(-0x80)), zero);
  const bool allAscii = _mm256_movemask_epi8(isAscii) == -1;
  // Nothing else to ask of ASCII alone where no ASCII character may compose.
  if (!allAscii || table.asciiMayCompose) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(upper, _mm256_set1_epi16(-0x2800))) != 0) {
      return -1;  // a surrogate
    }
    if (AnyMayCompose(v, table)) return -1;
  }
  if (allAscii) {
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
    spared = room < 16;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(spared ? spare : out),
                     _mm256_castsi256_si128(packed));
    return 16;
  }
  const __m256i isUpToTwo = _mm256_cmpeq_epi16(upper, zero);
  const __m256i continuation =
      _mm256_or_si256(_mm256_and_si256(v, _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
  const __m256i lead2 = _mm256_or_si256(_mm256_srli_epi16(v, 6), _mm256_set1_epi16(0xC0));
  if (_mm256_movemask_epi8(isUpToTwo) == -1) {
    const __m256i first = _mm256_blendv_epi8(lead2, v, isAscii);
    const __m256i pairs = _mm256_or_si256(first, _mm256_slli_epi16(continuation, 8));
    const uint32_t m =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(isAscii, zero)));
    const Shuffle& s0 = kTwoByteShuffles[m & 0xFF];
    const Shuffle& s1 = kTwoByteShuffles[m >> 16 & 0xFF];
    const __m256i packed = _mm256_shuffle_epi8(pairs, Lanes(s0.bytes, s1.bytes));
    spared = room < s0.length + 16;
    unsigned char* const to = spared ? spare : out;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + s0.length),
                     _mm256_extracti128_si256(packed, 1));
    return static_cast<int>(s0.length + s1.length);
  }
  const __m256i isThree = _mm256_xor_si256(isUpToTwo, ones);
  const __m256i last = _mm256_blendv_epi8(continuation, v, isAscii);
  const __m256i middle3 = _mm256_or_si256(
      _mm256_and_si256(_mm256_srli_epi16(v, 6), _mm256_set1_epi16(0x3F)), _mm256_set1_epi16(0x80));
  const __m256i middle = _mm256_blendv_epi8(lead2, middle3, isThree);
  const __m256i lead3 = _mm256_or_si256(_mm256_srli_epi16(v, 12), _mm256_set1_epi16(0xE0));
  const __m256i low = _mm256_or_si256(last, _mm256_slli_epi16(middle, 8));
  // Lanes: units 0-3 and 8-11, units 4-7 and 12-15.
  const __m256i quads0 = _mm256_unpacklo_epi16(low, lead3);
  const __m256i quads1 = _mm256_unpackhi_epi16(low, lead3);
  const uint32_t m = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_packs_epi16(_mm256_xor_si256(isAscii, ones), isThree)));
  const Shuffle& s0 = kThreeByteShuffles[(m & 0xF) | (m >> 4 & 0xF0)];
  const Shuffle& s1 = kThreeByteShuffles[(m >> 4 & 0xF) | (m >> 8 & 0xF0)];
  const Shuffle& s2 = kThreeByteShuffles[(m >> 16 & 0xF) | (m >> 20 & 0xF0)];
  const Shuffle& s3 = kThreeByteShuffles[(m >> 20 & 0xF) | (m >> 24 & 0xF0)];
  const __m256i packed0 = _mm256_shuffle_epi8(quads0, Lanes(s0.bytes, s2.bytes));
  const __m256i packed1 = _mm256_shuffle_epi8(quads1, Lanes(s1.bytes, s3.bytes));
  spared = room < s0.length + s1.length + s2.length + 16;
  unsigned char* const to = spared ? spare : out;
  unsigned char* next = to;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm256_castsi256_si128(packed0));
  next += s0.length;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm256_castsi256_si128(packed1));
  next += s1.length;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm256_extracti128_si256(packed0, 1));
  next += s2.length;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), _mm256_extracti128_si256(packed1, 1));
  next += s3.length;
  return static_cast<int>(next - to);
}

#include "text/utf8_encoder_driver.inc"
#undef VORLEX_TARGET
}  // namespace avx2

#endif  // VORLEX_UTF8_X86

EncodeFunction FunctionFor(Kernel kernel) {
  switch (kernel) {
#if VORLEX_UTF8_X86
    case Kernel::kSsse3:
      return ssse3::Encode;
    case Kernel::kAvx2:
      return avx2::Encode;
#else
    case Kernel::kSsse3:
    case Kernel::kAvx2:
#endif
    case Kernel::kScalar:
      break;
  }
  return EncodeScalarAll;
}

bool Supported(Kernel kernel) {
#if VORLEX_UTF8_X86
  __builtin_cpu_init();
  if (kernel == Kernel::kAvx2) return __builtin_cpu_supports("avx2");
  if (kernel == Kernel::kSsse3) return __builtin_cpu_supports("ssse3");
#endif
  return kernel == Kernel::kScalar;
}

}  // namespace

void PrepareComposeTable(ComposeTable& table) {
  table.asciiMayCompose = (table.bmp[0] | table.bmp[1] | table.bmp[2] | table.bmp[3]) != 0;
  for (uint32_t row = 0; row < 4096; ++row) {
    const bool any = (table.bmp[row >> 1] >> (16 * (row & 1)) & 0xFFFF) != 0;
    table.rowScreen[row >> 4][row & 15] = any ? 0xFF : 0;
  }
  // Row r of the BMP's pages (pages r*16 to r*16+15) as a set of columns.
  uint16_t rows[16] = {};
  for (uint32_t page = 0; page < 256; ++page) {
    bool any = false;
    for (uint32_t word = page * 8; word < page * 8 + 8; ++word) any |= table.bmp[word] != 0;
    if (any) rows[page >> 4] |= static_cast<uint16_t>(1u << (page & 15));
  }
  // Each distinct row gets a bit of its own while there are bits; past the
  // eighth, rows share bits and so let more pages through.
  uint16_t distinct[16] = {};
  uint32_t count = 0;
  for (uint8_t& high : table.pageScreenHigh) high = 0;
  for (uint8_t& low : table.pageScreenLow) low = 0;
  for (uint32_t row = 0; row < 16; ++row) {
    if (rows[row] == 0) continue;
    uint32_t bit = 0;
    while (bit < count && distinct[bit] != rows[row]) ++bit;
    if (bit == count) distinct[count++] = rows[row];
    bit %= 8;
    table.pageScreenHigh[row] |= static_cast<uint8_t>(1u << bit);
    for (uint32_t column = 0; column < 16; ++column) {
      if (rows[row] >> column & 1) table.pageScreenLow[column] |= static_cast<uint8_t>(1u << bit);
    }
  }
}

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return "scalar";
    case Kernel::kSsse3:
      return "SSSE3";
    case Kernel::kAvx2:
      return "AVX2";
  }
  return "?";
}

std::vector<Kernel> AvailableKernels() {
  std::vector<Kernel> kernels;
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
    if (Supported(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

Kernel BestKernel() { return AvailableKernels().back(); }

int EncodeWith(Kernel kernel, const unsigned char* utf16le, int unitCount, char* out,
               int capacity, const ComposeTable& table) {
  if (unitCount <= 0 || capacity <= 0) return 0;
  return FunctionFor(kernel)(utf16le, unitCount, out, capacity, table);
}

EncodeFunction BestEncodeFunction() { return FunctionFor(BestKernel()); }

}  // namespace vorlex::utf8
