/*
 * Rewrites the start of converted XML text so that its declaration names the set the bytes are now
 * in. RelabelXml finds the declaration, lets ReadDeclaration note where the version ends and where
 * the encoding's value lies, and returns a new head with the count of old bytes it replaces.
 * XmlSectionSkip looks at the UTF-16LE bytes, so its turn is before the conversion; XmlLabelGrowth
 * bounds how far a head can outgrow what it replaces. No state is kept between calls.
 */
#include "text/xml_label.h"

#include "base/xml_chars.h"

namespace vorlex {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kDeclarationStart = "<?xml";
constexpr std::string_view kDeclarationEnd = "?>";
constexpr std::string_view kNewDeclarationFront = "<?xml version=\"1.0\" encoding=\"";
constexpr std::string_view kNewDeclarationBack = "\"?>";
constexpr std::string_view kInsertedFront = " encoding=\"";
constexpr std::string_view kInsertedBack = "\"";

// Offsets into the text of the pseudo-attributes that relabelling needs.
struct Declaration {
  size_t versionEnd = std::string_view::npos;  // after version's closing quote
  size_t encodingValue = std::string_view::npos;
  size_t encodingValueEnd = std::string_view::npos;  // at the closing quote
};

// Reads the pseudo-attributes in text[from, end). False when they are not
// all name, "=", quoted value (white space allowed around "=").
bool ReadDeclaration(std::string_view text, size_t from, size_t end, Declaration& declaration) {
  size_t at = from;
  for (;;) {
    while (at < end && IsSpace(text[at])) ++at;
    if (at == end) return true;
    const size_t nameStart = at;
    while (at < end && !IsSpace(text[at]) && text[at] != '=' && text[at] != '"' &&
           text[at] != '\'') {
      ++at;
    }
    const std::string_view name = text.substr(nameStart, at - nameStart);
    while (at < end && IsSpace(text[at])) ++at;
    if (name.empty() || at == end || text[at] != '=') return false;
    ++at;
    while (at < end && IsSpace(text[at])) ++at;
    if (at == end || (text[at] != '"' && text[at] != '\'')) return false;
    const char quote = text[at++];
    const size_t value = at;
    while (at < end && text[at] != quote) ++at;
    if (at == end) return false;
    // The first of each name counts; a later duplicate must still be well formed but moves no
    // offset.
    if (name == "version" && declaration.versionEnd == std::string_view::npos) {
      declaration.versionEnd = at + 1;
    } else if (name == "encoding" && declaration.encodingValue == std::string_view::npos) {
      declaration.encodingValue = value;
      declaration.encodingValueEnd = at;
    }
    ++at;
  }
}

}  // namespace

size_t XmlSectionSkip(const void* utf16le, size_t size, bool targetIsUtf8) {
  const auto* bytes = static_cast<const unsigned char*>(utf16le);
  if (targetIsUtf8 || size < 2) return 0;
  return bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
}

XmlLabel RelabelXml(const void* converted, size_t size, std::string_view charsetLabel,
                    bool targetIsUtf8) {
  const std::string_view text(static_cast<const char*>(converted), size);
  XmlLabel label;
  if (text.empty()) return label;

  const size_t start = text.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  const size_t attributes = start + kDeclarationStart.size();
  // White space must follow, so that an instruction such as "<?xml-stylesheet" is not taken for a
  // declaration.
  const bool hasDeclaration = text.substr(start).starts_with(kDeclarationStart) &&
                              attributes < text.size() && IsSpace(text[attributes]);
  if (!hasDeclaration) {
    // XML without a declaration is read as UTF-8, so this text needs no label.
    if (targetIsUtf8) return label;
    label.head.reserve(kNewDeclarationFront.size() + charsetLabel.size() +
                       kNewDeclarationBack.size());
    label.head.append(kNewDeclarationFront).append(charsetLabel).append(kNewDeclarationBack);
    return label;
  }

  // A "?>" inside a quoted value also matches here; the value then has no closing quote before
  // end, ReadDeclaration returns false and the text stays unchanged.
  const size_t end = text.find(kDeclarationEnd, attributes);
  Declaration declaration;
  if (end == std::string_view::npos || !ReadDeclaration(text, attributes, end, declaration)) {
    return label;
  }
  if (declaration.encodingValue != std::string_view::npos) {
    // When encoding="UTF-16" comes right after "<?xml " its value spans offsets 16 to 22: head is
    // the first 16 bytes plus the label, and the old closing quote at 22 follows from the text.
    label.head.append(text.substr(0, declaration.encodingValue)).append(charsetLabel);
    label.consumed = declaration.encodingValueEnd;
  } else if (!targetIsUtf8) {
    // Without a version the insertion goes right after "<?xml"; the leading space of
    // kInsertedFront keeps the names apart.
    const size_t insertAt =
        declaration.versionEnd != std::string_view::npos ? declaration.versionEnd : attributes;
    label.head.append(text.substr(0, insertAt))
        .append(kInsertedFront)
        .append(charsetLabel)
        .append(kInsertedBack);
    label.consumed = insertAt;
  }
  return label;
}

size_t XmlLabelGrowth(size_t labelLength) {
  // A new declaration outgrows an inserted pseudo-attribute or a new value.
  static_assert(kNewDeclarationFront.size() + kNewDeclarationBack.size() >=
                kInsertedFront.size() + kInsertedBack.size());
  // The fixed parts are 33 bytes, against 12 for an insertion, so a 5-byte label gives 38.
  return kNewDeclarationFront.size() + labelLength + kNewDeclarationBack.size();
}

}  // namespace vorlex
