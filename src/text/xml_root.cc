#include "text/xml_root.h"

namespace vorlex {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameCharacter(char c) {
  return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '"' && c != '\'' && c != '<';
}

}  // namespace

std::vector<std::pair<std::string, std::string>> RootAttributes(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> attributes;
  size_t at = 0;
  // Past everything that is markup but not an element.
  for (;;) {
    at = text.find('<', at);
    if (at == std::string_view::npos || at + 1 >= text.size()) return attributes;
    const std::string_view rest = text.substr(at);
    std::string_view end;
    if (rest.starts_with("<?")) {
      end = "?>";
    } else if (rest.starts_with("<!--")) {
      end = "-->";
    } else if (rest.starts_with("<!")) {
      end = ">";
    } else {
      break;
    }
    const size_t close = text.find(end, at + 2);
    if (close == std::string_view::npos) return attributes;
    at = close + end.size();
  }
  ++at;
  while (at < text.size() && IsNameCharacter(text[at])) ++at;  // the element's name
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || !IsNameCharacter(text[at])) return attributes;
    const size_t nameStart = at;
    while (at < text.size() && IsNameCharacter(text[at])) ++at;
    std::string name(text.substr(nameStart, at - nameStart));
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || text[at] != '=') return attributes;
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return attributes;
    const char quote = text[at++];
    const size_t close = text.find(quote, at);
    if (close == std::string_view::npos) return attributes;
    attributes.emplace_back(std::move(name), std::string(text.substr(at, close - at)));
    at = close + 1;
  }
}

}  // namespace vorlex
