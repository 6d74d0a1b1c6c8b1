/*
 * Replaces XML references in a string in one pass from left to right. ResolveReferences takes what
 * stands between "&" and ";", looks it up among the entity names or has CharacterNamed turn its
 * digits into a code point for encode, and copies what does not resolve.
 */
#include "text/xml_references.h"

#include <cstdint>

namespace vorlex {
namespace {

// What a character reference's digits name, or 0 when they name nothing
// that XML allows.
char32_t CharacterNamed(std::string_view digits) {
  int base = 10;
  if (digits.starts_with('x')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // Eight digits fit in 32 bits in either base, so value cannot wrap; leading zeros count towards
  // the eight.
  if (digits.empty() || digits.size() > 8) return 0;
  uint32_t value = 0;
  for (const char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return 0;
    }
    value = value * static_cast<uint32_t>(base) + digit;
  }
  // This leaves out zero, the surrogates, U+FFFE, U+FFFF and whatever lies above 0x10FFFF.
  const bool allowed = value == 0x9 || value == 0xA || value == 0xD ||
                       (value >= 0x20 && value <= 0xD7FF) ||
                       (value >= 0xE000 && value <= 0xFFFD) ||
                       (value >= 0x10000 && value <= 0x10FFFF);
  return allowed ? value : 0;
}

}  // namespace

std::string ResolveReferences(std::string_view text,
                              const std::function<std::string(char32_t)>& encode) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find('&', at);
    const size_t end = start == std::string_view::npos ? start : text.find(';', start);
    if (end == std::string_view::npos) break;
    out.append(text, at, start - at);
    const std::string_view name = text.substr(start + 1, end - start - 1);
    std::string resolved;
    if (name.starts_with('#')) {
      if (const char32_t c = CharacterNamed(name.substr(1)); c != 0) resolved = encode(c);
    } else {
      for (const auto& [entity, c] : kEntities) {
        if (name == entity) resolved = std::string(1, c);
      }
    }
    // In "a & b &lt; c" the first name is " b &lt", which resolves to nothing; going on right
    // after its "&" lets the second one still give "<".
    if (resolved.empty()) {  // as it stands: only its "&", then on from there
      out += '&';
      at = start + 1;
    } else {
      out += resolved;
      // Resolved text is not scanned again, so "&amp;lt;" becomes "&lt;" and no more.
      at = end + 1;
    }
  }
  out.append(text, at);
  return out;
}

}  // namespace vorlex
