/*
 * Counts the characters of the dictionary's name that are replaced when it is converted to the
 * platform's character set. The start of the XML section is collected, turned into UTF-8 for the
 * root tag reader, and searched for a name attribute. The resolved name then goes back to UTF-16
 * for a trial conversion, of which only the count is kept. The result is also 0 when no name is
 * found or the conversion fails.
 */
#include "app/name_losses.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/utf16_units.h"
#include "package/xml_section.h"
#include "text/convert_wide.h"
#include "text/xml_converter.h"
#include "text/xml_label.h"
#include "text/xml_references.h"
#include "text/xml_root.h"

namespace vorlex {
namespace {

// The section's start as stored, as much as the root start tag may take.
class StoredStart final : public Destination {
 public:
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    // bytes never grows past kLimit, so this subtraction cannot wrap.
    const size_t take = std::min(size, kLimit - bytes.size());
    bytes.append(reinterpret_cast<const char*>(data), take);
    // The failure is how reading is stopped once the buffer is full; it does not mean the section
    // is bad.
    return bytes.size() < kLimit ? StageResult::Success()
                                 : StageResult::Failed(Failure::kEnoughRead);
  }
  StageResult Finish() override { return StageResult::Success(); }

  // Doubled because each UTF-16 unit is stored as two bytes.
  static constexpr size_t kLimit = 2 * kRootStartTagLimit;
  std::string bytes;
};

void AppendUtf8(std::string& text, char32_t c) {
  unsigned char bytes[4];
  text.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(c, bytes));
}

// UTF-16LE as UTF-8; a lone surrogate becomes U+FFFD, which every
// conversion leaves uncounted as well.
std::string Utf8Of(const unsigned char* wide, size_t units) {
  std::string text;
  for (size_t i = 0; i < units; ++i) {
    char32_t c = LoadLe16(wide + 2 * i);
    // The bound on i comes first, so that a lead surrogate in the last unit does not cause a read
    // past the end.
    if (IsLeadSurrogate(c) && i + 1 < units && IsTrailSurrogate(LoadLe16(wide + 2 * i + 2))) {
      // The increment consumes the trail unit as well. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (LoadLe16(wide + 2 * ++i) - 0xDC00);
    } else if (IsLeadSurrogate(c) || IsTrailSurrogate(c)) {
      c = 0xFFFD;
    }
    AppendUtf8(text, c);
  }
  return text;
}

// UTF-8 that Utf8Of or AppendUtf8 made, back to UTF-16LE.
std::vector<unsigned char> Utf16Of(const std::string& text) {
  std::vector<unsigned char> wide;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits. For E2 82 AC the length is 3 and the mask 0x0F,
    // so c goes from 2 to 0x82 to 0x20AC.
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (size_t k = 1; k < length && i + k < text.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    char16_t units[2];
    for (size_t k = 0, count = EncodeUtf16(c, units); k < count; ++k) {
      wide.push_back(static_cast<unsigned char>(units[k] & 0xFF));
      wide.push_back(static_cast<unsigned char>(units[k] >> 8));
    }
  }
  return wide;
}

}  // namespace

size_t NameCharactersLost(Platform& platform, const OpenedPackage& package,
                          const char* const* nameAttributes, size_t nameAttributeCount) {
  // The read's result is ignored below, since a full buffer also ends it with a failure; whatever
  // bytes arrived are used.
  StoredStart start;
  (void)ReadXmlSection(platform, package.file(), package.header(), start, kXmlPieceBytes);
  const auto* wide = reinterpret_cast<const unsigned char*>(start.bytes.data());
  const size_t skip = XmlSectionSkip(wide, start.bytes.size(), false);
  // The division drops an odd byte at the end, which is half a unit.
  const std::string text = Utf8Of(wide + skip, (start.bytes.size() - skip) / 2);
  std::string name;
  for (const auto& [attribute, value] : ReadRootStartTag(text).attributes) {
    for (size_t k = 0; k < nameAttributeCount; ++k) {
      // The first match in the tag's own order wins, not the first in nameAttributes. An empty
      // value leaves the search open for a later attribute.
      if (attribute == nameAttributes[k] && name.empty()) {
        name = ResolveReferences(value, [](char32_t c) {
          std::string encoded;
          AppendUtf8(encoded, c);
          return encoded;
        });
      }
    }
  }
  if (name.empty()) return 0;
  const std::vector<unsigned char> units = Utf16Of(name);
  // Sized for the worst case: 10 units at 3 bytes each need 31 bytes here.
  std::vector<unsigned char> out(units.size() / 2 * platform.MaxBytesPerUnit() + 1);
  size_t length = 0;
  size_t replaced = 0;
  if (!ConvertToCharset(platform, units.data(), units.size(), out.data(), out.size(), length,
                        replaced)
           .ok()) {
    return 0;
  }
  return replaced;
}

}  // namespace vorlex
