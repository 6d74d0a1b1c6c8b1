// Conversion from UTF-16LE to the user's character set with the C library's
// iconv, which defines the sets of the locales, keeping the contract of
// WideCharToMultiByte with WC_COMPOSITECHECK. ICU gives the normalisation
// data and the character properties.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/utf8_encoder.h"

struct UNormalizer2;

namespace vorlex {

class IconvConverter {
 public:
  // Opens the converter for an iconv charset name or alias ("UTF-8",
  // "CP1252", "SHIFT_JIS", "ARMSCII-8", ...). ok() tells whether iconv knows
  // it; names with conversion options ("//TRANSLIT") are refused, since the
  // substitution rules here replace them.
  explicit IconvConverter(const std::string& charsetName);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;

  bool ok() const { return converter_ != Closed(); }
  // The most bytes one UTF-16 code unit can become.
  uint32_t MaxBytesPerUnit() const;
  // Whether the set keeps no state from one character to the next, as the
  // converter's ConvertsInPieces tells.
  bool ConvertsInPieces() const;
  // Whether the set is UTF-8, as the converter's ConvertsToUtf8 tells.
  bool IsUtf8() const { return isUtf8_; }
  // Whether the set writes ASCII as itself, as the converter's KeepsAscii
  // tells.
  bool KeepsAscii() const;

  // Converts unitCount code units of UTF-16LE text (any alignment) into out.
  // A base character followed by a nonspacing mark becomes the precomposed
  // character where the character set has one. A character it cannot
  // represent becomes a close letter where one exists, else "?"; a lone
  // surrogate becomes U+FFFD where representable, else "?". No character but
  // a control itself becomes a control. Returns the bytes written, or 0 when
  // unitCount or capacity is 0 or the output does not fit; replaced counts
  // the characters substituted, lone surrogates left out (UTF-8 has none).
  // Inline, as it is called for each word: the quick way to UTF-8 for text
  // in which nothing can compose, else the general way.
  int Convert(const void* utf16le, int unitCount, char* out, int capacity, size_t& replaced) {
    replaced = 0;
    if (!ok() || unitCount <= 0 || capacity <= 0) return 0;
    const auto* bytes = static_cast<const unsigned char*>(utf16le);
    if (isUtf8_) {
      const int length = utf8::Encode(bytes, unitCount, out, capacity, mayCompose_);
      if (length != utf8::kNeedsGeneralPath) return length;
    }
    return ConvertGeneral(bytes, unitCount, out, capacity, replaced);
  }
  // The same, where what was replaced does not matter.
  int Convert(const void* utf16le, int unitCount, char* out, int capacity) {
    size_t replaced = 0;
    return Convert(utf16le, unitCount, out, capacity, replaced);
  }

  // The substitute bytes for a character the set cannot represent.
  std::string SubstituteFor(int32_t codePoint);

  // What the set does with each character of the BMP, learnt once per set
  // and process.
  struct Facts;

 private:
  // What iconv_open returns on failure.
  static iconv_t Closed() { return reinterpret_cast<iconv_t>(-1); }

  // Whether the set has the character: iconv converts it to at least one
  // byte, and to no control unless it is that control.
  bool Has(int32_t codePoint);
  // The character written in place of one the set lacks.
  int32_t SubstituteCodePoint(int32_t codePoint);
  // Converts with iconv, composing and putting substitutes first.
  int ConvertGeneral(const unsigned char* bytes, int unitCount, char* out, int capacity,
                     size_t& replaced);
  // Copies the text into text_ as code points, composing base + mark pairs
  // the set has and putting substitutes for characters it lacks; returns
  // how many it substituted, lone surrogates left out.
  size_t PrepareText(const unsigned char* bytes, int unitCount);

  iconv_t converter_ = Closed();  // from code points to the set
  iconv_t probe_ = Closed();      // the same, for one character at a time
  iconv_t reader_ = Closed();     // back, to see which characters it wrote
  std::shared_ptr<const Facts> facts_;
  // Which characters may compose, asked once rather than for each text.
  const utf8::ComposeTable& mayCompose_;
  const UNormalizer2* compose_ = nullptr;
  const UNormalizer2* decompose_ = nullptr;
  bool isUtf8_ = false;
  int32_t replacement_ = '?';  // for lone surrogates
  std::vector<char32_t> text_;
};

// The character set of the user's locale (LC_CTYPE, as set up by
// setlocale(LC_CTYPE, "")). The C and POSIX locales, where no locale was
// chosen, count as UTF-8.
std::string LocaleCharsetName();

}  // namespace vorlex
