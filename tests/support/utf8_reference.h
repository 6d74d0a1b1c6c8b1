// The plain UTF-16 to UTF-8 conversion that the fast ones must agree with:
// character by character, a character that may compose (ICU's NFC quick
// check is not "yes") ends the text with kNeedsGeneralPath, one that does
// not fit ends it with 0, and the bytes are ICU's u_strToUTF8WithSub with
// U+FFFD for lone surrogates.
#pragma once

#include <functional>
#include <string>

namespace vorlex::testing {

struct Utf8Outcome {
  int result = 0;
  std::string bytes;  // the first result bytes
  bool operator==(const Utf8Outcome&) const = default;
};

// ICU's UTF-8 of the whole text, lone surrogates as U+FFFD.
std::string IcuUtf8(const std::u16string& text);
bool IcuMayCompose(char32_t codePoint);

Utf8Outcome ReferenceUtf8(const std::u16string& text, int capacity,
                          const std::function<bool(char32_t)>& mayCompose = IcuMayCompose);

}  // namespace vorlex::testing
