#include "console/shown_text.h"

namespace vorlex {

std::string ShownText(std::string_view text, bool utf8) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
    if (byte < 0x20 || byte == 0x7F) {
      shown += '?';
    } else if (utf8 && byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += '?';
      ++at;
    } else {
      shown += text[at];
    }
  }
  return shown;
}

std::string ShownText(Platform& platform, std::string_view text) {
  return ShownText(text, platform.ConvertsToUtf8());
}

std::string ShownName(Platform& platform, std::string_view name) {
  return NamesAreUtf8() ? ShownText(name, true) : ShownText(platform, name);
}

}  // namespace vorlex
