/*
 * Counts how many characters of a dictionary's name the converter has to replace. The start of the
 * XML section is gathered in memory and decoded to the form names take, and the root start tag is
 * searched for a name. That name goes back to UTF-16LE and through ConvertToCharset by itself, so
 * no other text adds to the count.
 */
#include "engine/name_losses.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "base/utf16_units.h"
#include "base/wide_names.h"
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
    // bytes never grows past kLimit, so the subtraction cannot wrap; once it is full, Enough is
    // returned instead of Success.
    const size_t take = std::min(size, kLimit - bytes.size());
    bytes.append(reinterpret_cast<const char*>(data), take);
    return bytes.size() < kLimit ? StageResult::Success() : StageResult::Enough();
  }
  StageResult Finish() override { return StageResult::Success(); }

  static constexpr size_t kLimit = 2 * kRootStartTagLimit;
  std::string bytes;
};

}  // namespace

size_t NameCharactersLost(Platform& platform, TextConverter& converter,
                          const OpenedPackage& package, const char* const* nameAttributes,
                          size_t nameAttributeCount) {
  StoredStart start;
  (void)ReadXmlSection(platform, package.file(), package.header(), start, kXmlPieceBytes);
  const auto* wide = reinterpret_cast<const unsigned char*>(start.bytes.data());
  const size_t skip = XmlSectionSkip(wide, start.bytes.size(), false);
  // Halving drops an odd last byte: 7 bytes with a skip of 2 give two units.
  std::u16string units((start.bytes.size() - skip) / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = LoadLe16(wide + skip + 2 * i);
  // Read in the form names take, in which a lone surrogate comes back as
  // itself and so stays as uncounted as the conversion leaves it.
  const std::string text = Utf8FromWide(units);
  std::string name;
  for (const auto& [attribute, value] : ReadRootStartTag(text).attributes) {
    for (size_t k = 0; k < nameAttributeCount; ++k) {
      // The first attribute in the tag's order that resolves to something wins; an empty one
      // leaves the way open for a later one.
      if (attribute == nameAttributes[k] && name.empty()) {
        name = ResolveReferences(value, [](char32_t c) {
          char16_t reference[2];
          return Utf8FromWide(std::u16string_view(reference, EncodeUtf16(c, reference)));
        });
      }
    }
  }
  if (name.empty()) return 0;
  std::vector<unsigned char> named;
  for (const char16_t unit : WideFromUtf8(name)) {
    named.push_back(static_cast<unsigned char>(unit & 0xFF));
    named.push_back(static_cast<unsigned char>(unit >> 8));
  }
  std::vector<unsigned char> out(named.size() / 2 * converter.MaxBytesPerUnit() + 1);
  size_t length = 0;
  size_t replaced = 0;
  // A failed conversion counts as nothing lost, the same result as no name.
  if (!ConvertToCharset(converter, named.data(), named.size(), out.data(), out.size(), length,
                        replaced)
           .ok()) {
    return 0;
  }
  return replaced;
}

}  // namespace vorlex
