// The POSIX converter: IconvConverter behind the seam's TextConverter, the
// set named as iconv names it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/text_converter.h"
#include "system/posix/iconv_converter.h"

namespace vorlex {

class IconvTextConverter final : public TextConverter {
 public:
  // A converter to the set iconv calls name, opened now, so that a name
  // iconv does not know (or one with options, "//TRANSLIT") gives null.
  static std::unique_ptr<IconvTextConverter> Named(const std::string& name);
  // A converter to the locale's set, opened at its first use, so that a run
  // that converts nothing never pays for it. A set iconv cannot open is not
  // refused: each conversion fails, and it counts as keeping ASCII.
  static std::unique_ptr<IconvTextConverter> OfLocale();

  Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                     size_t& written, size_t& replaced) override;
  uint32_t MaxBytesPerUnit() override { return Converter().MaxBytesPerUnit(); }
  bool ConvertsInPieces() override { return Converter().ConvertsInPieces(); }
  std::string XmlCharsetName() override;
  bool ConvertsToUtf8() override { return Converter().IsUtf8(); }
  bool KeepsAscii() override {
    const IconvConverter& converter = Converter();
    return !converter.ok() || converter.KeepsAscii();
  }

 private:
  IconvTextConverter(std::string name, std::unique_ptr<IconvConverter> converter)
      : name_(std::move(name)), converter_(std::move(converter)) {}
  IconvConverter& Converter() {
    if (!converter_) converter_ = std::make_unique<IconvConverter>(name_);
    return *converter_;
  }

  std::string name_;
  std::unique_ptr<IconvConverter> converter_;
};

}  // namespace vorlex
