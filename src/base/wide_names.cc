/*
 * Converts between UTF-16 code units and UTF-8 bytes without refusing any input. Utf8FromWide
 * joins surrogate pairs and hands each character to PutUtf8. WideFromUtf8 and WideLength both step
 * through the bytes with DecodeAt, so the length counted agrees with the text made.
 */
#include "base/wide_names.h"

#include "base/utf16_units.h"

namespace vorlex {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void PutUtf8(char32_t c, std::string& out) {
  unsigned char bytes[4];
  const size_t length = EncodeUtf8(c, bytes);
  out.append(reinterpret_cast<const char*>(bytes), length);
}

// The character that starts at name[at], and in size its bytes; a byte that
// starts none is U+FFFD of one byte. Surrogates count as characters here.
char32_t DecodeAt(std::string_view name, size_t at, size_t& size) {
  const auto lead = static_cast<unsigned char>(name[at]);
  size = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t c = 0;
  char32_t least = 0;  // anything below is an overlong form
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return kReplacement;
  }
  // The difference counts the lead byte too, so it must exceed extra: with E2 82 at the end of
  // name, 2 <= 2 and the lead alone becomes U+FFFD.
  if (name.size() - at <= extra) return kReplacement;
  for (size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(name[at + i]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    c = c << 6 | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF) return kReplacement;
  // On every earlier return size is still 1, so decoding resumes at the byte after a bad lead and
  // the callers' loops cannot stall.
  size = extra + 1;
  return c;
}

}  // namespace

std::string Utf8FromWide(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (IsLeadSurrogate(c) && i + 1 < name.size() && IsTrailSurrogate(name[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; ++i uses up the trail unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    }
    PutUtf8(c, out);
  }
  return out;
}

std::u16string WideFromUtf8(std::string_view name) {
  std::u16string out;
  out.reserve(name.size());
  size_t size = 0;
  for (size_t at = 0; at < name.size(); at += size) {
    char16_t units[2];
    out.append(units, EncodeUtf16(DecodeAt(name, at, size), units));
  }
  return out;
}

size_t WideLength(std::string_view name) {
  size_t units = 0;
  size_t size = 0;
  for (size_t at = 0; at < name.size(); at += size) {
    units += DecodeAt(name, at, size) < 0x10000 ? 1 : 2;
  }
  return units;
}

}  // namespace vorlex
