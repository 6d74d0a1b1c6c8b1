// The Win32 converter: a code page, written with WideCharToMultiByte and
// the composition check, best fits counted as replaced characters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_converter.h"

namespace vorlex {

class Win32TextConverter final : public TextConverter {
 public:
  explicit Win32TextConverter(UINT page) : page_(page) {}

  // Whether a converter to page can be had: a code page the system has, or
  // a UTF-16 or UTF-32 one, known but refused later as not keeping ASCII.
  static bool Knows(UINT page);

  Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                     size_t& written, size_t& replaced) override;
  uint32_t MaxBytesPerUnit() override;
  bool ConvertsInPieces() override;
  std::string XmlCharsetName() override;
  bool ConvertsToUtf8() override { return page_ == CP_UTF8; }
  bool KeepsAscii() override;

 private:
  UINT page_;
  // A text that starts at an odd address inside a record, copied aligned.
  std::vector<wchar_t> aligned_;
};

}  // namespace vorlex
