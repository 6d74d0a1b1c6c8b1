// Conversion from UTF-16LE to a legacy or Unicode character set with ICU,
// keeping the contract of WideCharToMultiByte with WC_COMPOSITECHECK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UConverter;
struct UNormalizer2;

namespace vorlex {

class AnsiCodePage {
 public:
  // Opens the converter for an ICU charset name or alias ("UTF-8",
  // "windows-1252", "cp932", "KOI8-R", ...). ok() tells whether it exists.
  explicit AnsiCodePage(const std::string& charsetName);
  ~AnsiCodePage();
  AnsiCodePage(const AnsiCodePage&) = delete;
  AnsiCodePage& operator=(const AnsiCodePage&) = delete;

  bool ok() const { return converter_ != nullptr; }
  // The most bytes one UTF-16 code unit can become.
  uint32_t MaxBytesPerUnit() const { return maxBytesPerUnit_; }

  // Converts unitCount code units of UTF-16LE text (any alignment) into out.
  // A base character followed by a nonspacing mark becomes the precomposed
  // character where the character set has one. A character it cannot
  // represent becomes a close letter where one exists, else "?"; a lone
  // surrogate becomes U+FFFD where representable, else "?". Returns the bytes
  // written, or 0 when unitCount or capacity is 0 or the output does not fit.
  int Convert(const void* utf16le, int unitCount, char* out, int capacity);

  // The substitute bytes for a character the set cannot represent.
  std::string SubstituteFor(int32_t codePoint);

 private:
  // How many bytes one character converts to (kept in bytes when given), or
  // -1 when the set has no mapping for it.
  int32_t Probe(int32_t codePoint, std::string* bytes = nullptr);
  bool CanConvert(int32_t codePoint);
  // The quick way to UTF-8 for text in which nothing can compose: the bytes
  // written, 0 when they do not fit, -1 when the text needs the general way.
  int ConvertToUtf8(const unsigned char* bytes, int unitCount, char* out, int capacity);
  // True for a default-ignorable character that ICU would silently drop.
  bool ConvertsToNothing(int32_t codePoint);
  // Copies the text into units_, composing base + mark pairs that convert
  // and putting "?" for characters that would vanish.
  void PrepareUnits(const unsigned char* bytes, int unitCount);

  UConverter* converter_ = nullptr;
  UConverter* probe_ = nullptr;  // stops at the first unmappable character
  const UNormalizer2* compose_ = nullptr;
  const UNormalizer2* decompose_ = nullptr;
  uint32_t maxBytesPerUnit_ = 1;
  bool isUtf8_ = false;
  std::string replacement_;  // for lone surrogates
  std::vector<char16_t> units_;
};

// The character set of the user's locale (LC_CTYPE, as set up by
// setlocale(LC_CTYPE, "")). The C and POSIX locales, where no locale was
// chosen, count as UTF-8.
std::string LocaleCharsetName();

}  // namespace vorlex
