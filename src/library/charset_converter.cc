#include "library/charset_converter.h"

#include "console/usage_texts.h"

namespace vorlex {

std::unique_ptr<TextConverter> ConverterFor(Platform& platform, const std::string& charset,
                                            Error& error) {
  // No name is no set here: the platform's empty name is the locale's,
  // which a library call never takes unasked.
  std::unique_ptr<TextConverter> converter;
  if (charset.empty() || !platform.OpenConverter(charset, converter).ok()) {
    error = {.kind = ErrorKind::kUnknownCharset, .message = UnknownCharset(charset)};
    return nullptr;
  }
  // As -e refuses them: separators and markup would not be ASCII.
  if (!converter->KeepsAscii()) {
    error = {.kind = ErrorKind::kCharsetNotAscii, .message = CharsetNotAscii(charset, true)};
    return nullptr;
  }
  return converter;
}

}  // namespace vorlex
