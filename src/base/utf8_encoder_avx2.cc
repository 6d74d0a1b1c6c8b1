// The AVX2 kernel, compiled for AVX2 whatever the build's target; the
// dispatch calls it only where the processor has AVX2.
#include <cstddef>
#include <cstring>

#include "base/utf8_encoder_kernels.h"

#if VORLEX_UTF8_X86
#include <immintrin.h>

namespace vorlex::utf8::kernels::avx2 {
#define VORLEX_TARGET __attribute__((target("avx2")))
namespace {

#include "base/utf8_encoder_scalar.inc"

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

}  // namespace

// The loop here too, so that it inlines the step.
#include "base/utf8_encoder_driver.inc"
#undef VORLEX_TARGET
}  // namespace vorlex::utf8::kernels::avx2

#endif  // VORLEX_UTF8_X86
