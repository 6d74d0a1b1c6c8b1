/*
 * Picks the root element's attributes out of the beginning of an XML text that arrives in chunks.
 * RootAttributesDestination gathers the bytes and runs ReadRootStartTag over them at each write;
 * the tag's complete flag decides whether more text is asked for. Finish settles for what can be
 * read once the text has ended.
 */
#include "text/xml_root.h"

#include <algorithm>

#include "base/xml_chars.h"

namespace vorlex {
namespace {

bool IsNameCharacter(char c) {
  return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '"' && c != '\'' && c != '<';
}

RootStartTag Complete(RootStartTag tag) {
  tag.complete = true;
  return tag;
}

}  // namespace

RootStartTag ReadRootStartTag(std::string_view text) {
  RootStartTag tag;  // returned as it stands wherever the text ends too soon
  size_t at = 0;
  // Past everything that is markup but not an element.
  for (;;) {
    at = text.find('<', at);
    // A "<" as the last byte could still begin anything, so the tag stays incomplete until more
    // text comes.
    if (at == std::string_view::npos || at + 1 >= text.size()) return tag;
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
    if (close == std::string_view::npos) return tag;
    at = close + end.size();
  }
  ++at;
  while (at < text.size() && IsNameCharacter(text[at])) ++at;  // the element's name
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size()) return tag;
    // Normally ">" or "/"; any other delimiter ends the reading too, and the attributes found so
    // far are kept.
    if (!IsNameCharacter(text[at])) return Complete(std::move(tag));
    const size_t nameStart = at;
    while (at < text.size() && IsNameCharacter(text[at])) ++at;
    std::string name(text.substr(nameStart, at - nameStart));
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size()) return tag;
    if (text[at] != '=') return Complete(std::move(tag));
    ++at;
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at >= text.size()) return tag;
    if (text[at] != '"' && text[at] != '\'') return Complete(std::move(tag));
    const char quote = text[at++];
    const size_t close = text.find(quote, at);
    if (close == std::string_view::npos) return tag;
    // Reached only with the closing quote found, so a value cut off by the end of the text is not
    // stored.
    tag.attributes.emplace_back(std::move(name), std::string(text.substr(at, close - at)));
    at = close + 1;
  }
}

StageResult RootAttributesDestination::Write(const unsigned char* data, size_t size) {
  // text_ never grows past the limit, so the subtraction cannot wrap.
  const size_t kept = std::min(size, kRootStartTagLimit - text_.size());
  text_.append(reinterpret_cast<const char*>(data), kept);
  // Read again from the first byte, since a tag or a comment may be split between writes.
  RootStartTag tag = ReadRootStartTag(text_);
  if (tag.complete) {
    attributes_ = std::move(tag.attributes);
    return StageResult::Enough();
  }
  // A tag that goes on this long names nothing.
  if (text_.size() == kRootStartTagLimit) return StageResult::Enough();
  return StageResult::Success();
}

StageResult RootAttributesDestination::Finish() {
  // The text may end inside the tag; attributes read in full before that are still taken.
  attributes_ = ReadRootStartTag(text_).attributes;
  return StageResult::Success();
}

void RootAttributesDestination::Discard() {
  text_.clear();
  attributes_.clear();
}

}  // namespace vorlex
