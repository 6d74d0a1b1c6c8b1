// A converter that hands every call on to another: a test's own converter
// overrides only the call it watches or fails.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/text_converter.h"

namespace vorlex::testing {

class ForwardingConverter : public TextConverter {
 public:
  explicit ForwardingConverter(std::unique_ptr<TextConverter> converter)
      : converter_(std::move(converter)) {}
  Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                     size_t& written, size_t& replaced) override {
    return converter_->ConvertText(utf16le, unitCount, out, capacity, written, replaced);
  }
  uint32_t MaxBytesPerUnit() override { return converter_->MaxBytesPerUnit(); }
  bool ConvertsInPieces() override { return converter_->ConvertsInPieces(); }
  std::string XmlCharsetName() override { return converter_->XmlCharsetName(); }
  bool ConvertsToUtf8() override { return converter_->ConvertsToUtf8(); }
  bool KeepsAscii() override { return converter_->KeepsAscii(); }

 private:
  std::unique_ptr<TextConverter> converter_;
};

}  // namespace vorlex::testing
