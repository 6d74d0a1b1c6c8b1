/*
 * Converts UTF-16 to UTF-8 through ICU, as a whole in IcuUtf8 or one character at a time in
 * ReferenceUtf8, which stops at the first character that may compose or no longer fits.
 */
#include "utf8_reference.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "base/utf8_encoder.h"

namespace vorlex::testing {

std::string IcuUtf8(const std::u16string& text) {
  // A UTF-16 unit gives at most three bytes, so four for each and one more are enough.
  std::string out(4 * text.size() + 1, '\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length,
                     reinterpret_cast<const UChar*>(text.data()),
                     static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &error);
  out.resize(U_SUCCESS(error) ? static_cast<size_t>(length) : 0);
  return out;
}

bool IcuMayCompose(char32_t codePoint) {
  return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NFC_QUICK_CHECK) !=
         UNORM_YES;
}

Utf8Outcome ReferenceUtf8(const std::u16string& text, int capacity,
                          const std::function<bool(char32_t)>& mayCompose) {
  if (text.empty() || capacity <= 0) return {};
  std::string out;
  const int32_t count = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < count;) {
    const int32_t start = i;
    UChar32 c;
    U16_NEXT(text.data(), i, count, c);
    if (!U_IS_SURROGATE(c) && mayCompose(static_cast<char32_t>(c))) {
      return {utf8::kNeedsGeneralPath, ""};
    }
    out += IcuUtf8(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    // Nothing is kept of a text that overruns: with capacity 4, two three-byte characters reach 6
    // and give 0 and no bytes.
    if (out.size() > static_cast<size_t>(capacity)) return {};
  }
  return {static_cast<int>(out.size()), out};
}

}  // namespace vorlex::testing
