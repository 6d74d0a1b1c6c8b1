/*
 * Turns IconvConverter's byte count, where 0 means failure, into a Status. Named opens the set at
 * once, while OfLocale leaves that to the first use; ConvertText serves both through Converter().
 */
#include "system/posix/iconv_text_converter.h"

#include <cerrno>
#include <climits>

#include <algorithm>

#include "system/posix/charset_label.h"

namespace vorlex {

std::unique_ptr<IconvTextConverter> IconvTextConverter::Named(const std::string& name) {
  auto converter = std::make_unique<IconvConverter>(name);
  if (!converter->ok()) return nullptr;
  return std::unique_ptr<IconvTextConverter>(new IconvTextConverter(name, std::move(converter)));
}

std::unique_ptr<IconvTextConverter> IconvTextConverter::OfLocale() {
  return std::unique_ptr<IconvTextConverter>(new IconvTextConverter(LocaleCharsetName(), nullptr));
}

Status IconvTextConverter::ConvertText(const void* utf16le, size_t unitCount, char* out,
                                       size_t capacity, size_t& written, size_t& replaced) {
  IconvConverter& converter = Converter();
  written = 0;
  replaced = 0;
  if (!converter.ok()) return Status::Failure(ENOTSUP);
  // Convert returns 0 for these too, so they are told apart here, before a 0 is reported as E2BIG.
  if (unitCount == 0 || capacity == 0) return Status::Failure(EINVAL);
  if (unitCount > INT_MAX) return Status::Failure(E2BIG);
  // A capacity beyond INT_MAX is clamped, which only leaves buffer unused; clamping unitCount
  // would drop text.
  written = static_cast<size_t>(converter.Convert(utf16le, static_cast<int>(unitCount), out,
                                                  static_cast<int>(std::min<size_t>(capacity, INT_MAX)),
                                                  replaced));
  return written != 0 ? Status::Ok() : Status::Failure(E2BIG);
}

std::string IconvTextConverter::XmlCharsetName() { return CharsetLabel(name_); }

}  // namespace vorlex
