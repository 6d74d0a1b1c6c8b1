/*
 * Converts UTF-16LE text to one character set using two ICU converters: one produces the output,
 * the other tests single characters and stops at what it cannot map. UTF-8 output tries a direct
 * encoder first. Other text is copied into units_, where marks are composed and vanishing
 * characters replaced, and is then converted, with a callback supplying substitutes. The
 * converters and units_ are reused by each call, so one object must not convert on two threads at
 * once.
 */
#include "platform/ansi_code_page.h"

#include "platform/compose_table_icu.h"

#include <langinfo.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace vorlex {
namespace {

// ICU calls this for every character the converter has no mapping for.
void WriteSubstitute(const void* context, UConverterFromUnicodeArgs* arguments,
                     const UChar*, int32_t, UChar32 codePoint,
                     UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close, clone: nothing to write
  auto* page = static_cast<AnsiCodePage*>(const_cast<void*>(context));
  // ICU enters with error set to the mapping failure; unless it is cleared, the write below does
  // nothing and the conversion ends.
  const std::string substitute = page->SubstituteFor(codePoint);
  *error = U_ZERO_ERROR;
  ucnv_cbFromUWriteBytes(arguments, substitute.data(),
                         static_cast<int32_t>(substitute.size()), 0, error);
}

}  // namespace

AnsiCodePage::AnsiCodePage(const std::string& charsetName) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charsetName.c_str(), &error);
  if (U_FAILURE(error)) return;
  probe_ = ucnv_open(charsetName.c_str(), &error);
  compose_ = unorm2_getNFCInstance(&error);
  decompose_ = unorm2_getNFKDInstance(&error);
  // ICU calls do nothing once error holds a failure, so one check covers the three calls above.
  // converter_ is still null here, which makes ok() false; an opened probe_ is left to the
  // destructor.
  if (U_FAILURE(error)) {
    ucnv_close(converter);
    return;
  }
  converter_ = converter;
  ucnv_setFallback(converter_, true);  // the set's own "best fit" mappings
  ucnv_setFallback(probe_, true);
  ucnv_setFromUCallBack(probe_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr,
                        nullptr, &error);
  // ICU keeps this pointer as the callback's context, so the object must stay at its address;
  // copying is deleted.
  ucnv_setFromUCallBack(converter_, WriteSubstitute, this, nullptr, nullptr,
                        &error);
  maxBytesPerUnit_ = static_cast<uint32_t>(ucnv_getMaxCharSize(converter_));
  isUtf8_ = ucnv_getType(converter_) == UCNV_UTF8;
  if (Probe(0xFFFD, &replacement_) <= 0) replacement_.assign(1, '?');
}

AnsiCodePage::~AnsiCodePage() {
  if (converter_ != nullptr) ucnv_close(converter_);
  if (probe_ != nullptr) ucnv_close(probe_);
}

// Three outcomes matter to callers: positive for a mapped character, 0 for one ICU drops without
// an error, -1 for any failure, including more than 8 bytes.
int32_t AnsiCodePage::Probe(int32_t codePoint, std::string* bytes) {
  UChar text[2];
  int32_t length = 0;
  UBool unused = false;
  U16_APPEND(text, length, 2, codePoint, unused);
  (void)unused;
  char converted[8];
  UErrorCode error = U_ZERO_ERROR;
  const int32_t written =
      ucnv_fromUChars(probe_, converted, sizeof converted, text, length, &error);
  if (U_FAILURE(error)) return -1;
  if (bytes != nullptr) bytes->assign(converted, static_cast<size_t>(written));
  return written;
}

bool AnsiCodePage::CanConvert(int32_t codePoint) { return Probe(codePoint) >= 0; }

std::string AnsiCodePage::SubstituteFor(int32_t codePoint) {
  if (U_IS_SURROGATE(codePoint)) return replacement_;
  // A close letter: the first character of the compatibility decomposition,
  // as A for U+0100 or e for U+1EBD.
  UChar decomposition[8];
  UErrorCode error = U_ZERO_ERROR;
  // A decomposition longer than 8 units sets an error and so ends in "?".
  const int32_t length = unorm2_getDecomposition(decompose_, codePoint, decomposition,
                                                 8, &error);
  if (U_SUCCESS(error) && length > 0) {
    UChar32 base;
    int32_t at = 0;
    U16_NEXT(decomposition, at, length, base);
    std::string bytes;
    // Only the base is kept: U+FB01 decomposes to "fi" and gives "f". A character that is its own
    // base would fail again, so it falls through to "?".
    if (base != codePoint && Probe(base, &bytes) > 0) return bytes;
  }
  return "?";
}

// Characters that need more than a copy: nonspacing marks (composition),
// default-ignorable characters (ICU drops those it cannot map, where any
// other unmappable character is substituted) and surrogates.
static bool NeedsAttention(char16_t unit) {
  // U+00AD is the lowest character concerned, so plain ASCII skips the property lookups.
  return unit >= 0xAD &&
         (U16_IS_SURROGATE(unit) || u_charType(unit) == U_NON_SPACING_MARK ||
          u_hasBinaryProperty(unit, UCHAR_DEFAULT_IGNORABLE_CODE_POINT));
}

bool AnsiCodePage::ConvertsToNothing(int32_t codePoint) {
  return u_hasBinaryProperty(codePoint, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) &&
         Probe(codePoint) == 0;
}

void AnsiCodePage::PrepareUnits(const unsigned char* bytes, int unitCount) {
  units_.resize(static_cast<size_t>(unitCount));
  bool attention = false;
  for (int i = 0; i < unitCount; ++i) {
    const char16_t unit = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    units_[i] = unit;
    attention |= NeedsAttention(unit);
  }
  if (!attention) return;

  // Rewrites units_ in place: nothing written ever outgrows what was read.
  const int32_t count = static_cast<int32_t>(units_.size());
  int32_t kept = 0;
  for (int32_t i = 0; i < count;) {
    UChar32 current;
    // Steps over a whole surrogate pair; a lone surrogate comes back as itself and is copied on
    // for the callback to replace.
    U16_NEXT(units_.data(), i, count, current);
    if (ConvertsToNothing(current)) {
      units_[kept++] = u'?';
      continue;
    }
    // Folds marks in one at a time: U+0065 U+0301 becomes U+00E9, which may then take a further
    // mark. When a pair has no composite the set can hold, the mark stays unread and the outer
    // loop copies it separately.
    while (i < count && !U_IS_SURROGATE(current) &&
           u_charType(units_[i]) == U_NON_SPACING_MARK) {
      const UChar32 composite = unorm2_composePair(compose_, current, units_[i]);
      if (composite < 0 || composite > 0xFFFF || !CanConvert(composite)) break;
      current = composite;
      ++i;
    }
    UBool unused = false;
    U16_APPEND(units_.data(), kept, count, current, unused);
    (void)unused;
  }
  units_.resize(static_cast<size_t>(kept));
}

// The quick way to UTF-8 for text in which nothing can compose.
int AnsiCodePage::ConvertToUtf8(const unsigned char* bytes, int unitCount,
                                char* out, int capacity) {
  return utf8::Encode(bytes, unitCount, out, capacity, IcuComposeTable());
}

int AnsiCodePage::Convert(const void* utf16le, int unitCount, char* out,
                          int capacity) {
  if (converter_ == nullptr || unitCount <= 0 || capacity <= 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(utf16le);
  if (isUtf8_) {
    const int length = ConvertToUtf8(bytes, unitCount, out, capacity);
    // Only -1 goes on to the general way; 0, for output that does not fit, is final.
    if (length >= 0) return length;
  }
  PrepareUnits(bytes, unitCount);
  UErrorCode error = U_ZERO_ERROR;
  const int32_t length =
      ucnv_fromUChars(converter_, out, capacity, reinterpret_cast<const UChar*>(units_.data()),
                      static_cast<int32_t>(units_.size()), &error);
  // Output that fills capacity exactly leaves no room for a terminator, which ICU reports as a
  // warning, so it still counts as success.
  return U_SUCCESS(error) ? length : 0;
}

std::string LocaleCharsetName() {
  const char* codeset = nl_langinfo(CODESET);
  // "ANSI_X3.4-1968" is the name glibc gives ASCII in the C locale.
  if (codeset == nullptr || *codeset == '\0' ||
      std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return "UTF-8";
  }
  return codeset;
}

}  // namespace vorlex
