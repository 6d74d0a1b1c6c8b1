// The SSSE3 kernel, compiled for SSSE3 whatever the build's target, for
// processors without AVX2.
#include <cstddef>
#include <cstring>

#include "base/utf8_encoder_kernels.h"

#if VORLEX_UTF8_X86
#include <immintrin.h>

namespace vorlex::utf8::kernels::ssse3 {
#define VORLEX_TARGET __attribute__((target("ssse3")))
namespace {

#include "base/utf8_encoder_scalar.inc"

// Eight units, none a surrogate, to at most 24 bytes (stores reach 28).
VORLEX_TARGET inline int EncodeEight(__m128i x, unsigned char* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(-1);
  // As a 16-bit lane -0x80 is 0xFF80, so a lane becomes all ones exactly when its unit is below
  // 0x80.
  const __m128i isAscii = _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(-0x80)), zero);
  // Packing narrows each lane's mask to one byte, which leaves one bit per unit in bits 0 to 7.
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
    // The first byte lies in the low half of each lane, the continuation in the high half, which
    // the shuffle skips for ASCII. U+00E9 gives C3 A9.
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
  // Each 32-bit lane now holds one unit's bytes in reverse: U+20AC lies in memory as AC 82 E2 00,
  // and the shuffle makes it E2 82 AC.
  const __m128i units03 = _mm_unpacklo_epi16(low, lead3);
  const __m128i units47 = _mm_unpackhi_epi16(low, lead3);
  // Bits 0 to 7 of m tell which units are not ASCII, bits 8 to 15 which take three bytes. With
  // U+20AC first and three ASCII units after it, the first index is 0x11 and its length 6.
  const uint32_t m = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_xor_si128(isAscii, ones), isThree)));
  const Shuffle& s0 = kThreeByteShuffles[(m & 0xF) | (m >> 4 & 0xF0)];
  const Shuffle& s1 = kThreeByteShuffles[(m >> 4 & 0xF) | (m >> 8 & 0xF0)];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_shuffle_epi8(units03, _mm_load_si128(reinterpret_cast<const __m128i*>(s0.bytes))));
  // Must follow the first store, whose cleared tail it overwrites. It starts at most 12 bytes in,
  // hence the reach of 28.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s0.length),
                   _mm_shuffle_epi8(units47, _mm_load_si128(reinterpret_cast<const __m128i*>(s1.bytes))));
  return static_cast<int>(s0.length + s1.length);
}

// The 16 units of one step, the first eight in a.
struct Units {
  __m128i a, b;
};

VORLEX_TARGET inline Units Load(const unsigned char* in) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16))};
}

// count units, then units of zero.
VORLEX_TARGET inline Units LoadPart(const unsigned char* in, int count) {
  // The copy keeps the 32-byte load from reading past the end of in; count must not exceed
  // kStepUnits. Each zero unit encodes as a zero byte, so the length Step returns counts the
  // padding too.
  alignas(16) unsigned char copy[2 * kStepUnits] = {};
  std::memcpy(copy, in, 2 * static_cast<size_t>(count));
  return Load(copy);
}

// Both checks come before any store, so a result of -1 leaves out, spare and spared as they were.
VORLEX_TARGET inline int Step(Units units, unsigned char* out, ptrdiff_t room,
                              unsigned char* spare, bool& spared, const ComposeTable& table) {
  const __m128i a = units.a;
  const __m128i b = units.b;
  const __m128i zero = _mm_setzero_si128();
  const __m128i surrogateBits = _mm_set1_epi16(-0x800);
  const __m128i surrogate = _mm_set1_epi16(-0x2800);  // 0xD800
  // The top five bits are the same for lead and trail surrogates, so one comparison finds 0xD800
  // to 0xDFFF.
  if (_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(a, surrogateBits), surrogate),
                       _mm_cmpeq_epi16(_mm_and_si128(b, surrogateBits), surrogate))) != 0) {
    return -1;
  }
  // The page of each unit through the screen, then the exact bit for those
  // it lets through.
  const __m128i pages = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  // The shift works on 16-bit lanes and drags in bits of the neighbouring byte, so the mask must
  // come after it.
  const __m128i screened = _mm_and_si128(
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenHigh)),
                       _mm_and_si128(_mm_srli_epi16(pages, 4), nibble)),
      _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.pageScreenLow)),
                       _mm_and_si128(pages, nibble)));
  // A zero byte means that nothing in the unit's page may compose; the bits left set are the units
  // still to be tested.
  uint32_t candidates =
      ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(screened, zero))) & 0xFFFF;
  if (candidates != 0) {
    alignas(16) uint16_t values[kStepUnits];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(values + 8), b);
    // Clears the lowest set bit each round, so only the units in doubt are looked up.
    for (; candidates != 0; candidates &= candidates - 1) {
      if (BmpMayCompose(table, values[__builtin_ctz(candidates)])) return -1;
    }
  }
  // Decided by the furthest reach of the stores, not by the bytes really needed, so text that
  // would fit may still go to spare, which needs room for kStepStoreReach bytes.
  spared = room < kStepStoreReach;
  unsigned char* const to = spared ? spare : out;
  // The order matters: the stores for a run past its length, and those for b then overwrite the
  // excess.
  const int first = EncodeEight(a, to);
  return first + EncodeEight(b, to + first);
}

}  // namespace

// The loop here too, so that it inlines the step.
#include "base/utf8_encoder_driver.inc"
#undef VORLEX_TARGET
}  // namespace vorlex::utf8::kernels::ssse3

#endif  // VORLEX_UTF8_X86
