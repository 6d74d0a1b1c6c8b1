#include "engine/package_summary.h"

#include <iterator>

#include "engine/name_losses.h"
#include "engine/package_run.h"
#include "base/utf16_units.h"
#include "output/destinations.h"
#include "text/convert_wide.h"
#include "text/xml_references.h"
#include "text/xml_root.h"

namespace vorlex {
namespace {

// Attributes of the root element that name the dictionary and its languages.
constexpr const char* kNameAttributes[] = {"name", "title"};
constexpr const char* kLanguageAttributes[] = {"from", "to", "lang", "language", "languages",
                                               "source", "target"};

// c in converter's set; empty when it cannot be had.
std::string Encoded(TextConverter& converter, char32_t c) {
  char16_t units[2];
  unsigned char wide[4];
  const size_t count = EncodeUtf16(c, units);
  for (size_t i = 0; i < count; ++i) {
    wide[2 * i] = units[i] & 0xFF;
    wide[2 * i + 1] = units[i] >> 8;
  }
  unsigned char out[16];
  size_t length = 0;
  if (!ConvertToCharset(converter, wide, 2 * count, out, sizeof out, length).ok()) return {};
  return std::string(reinterpret_cast<const char*>(out), length);
}

// Whether the blocks and the XML section end within the file: a package cut
// short is not listed as whole, although nothing is inflated.
bool EndsWithinFile(const OpenedPackage& package) {
  const BlockDirectory& directory = package.directory();
  const uint64_t blocksStart = directory.directoryOffset + uint64_t{4} * directory.blockCount;
  const PackageHeader& header = package.header();
  return package.file().Holds(blocksStart, directory.storedSize) &&
         package.file().Holds(header.xmlOffset, header.xmlSize);
}

}  // namespace

const char* PackageSummary::LayoutName() const {
  return header.formatVersion == kShiftedLayoutVersion ? "shifted" : "standard";
}

double PackageSummary::Ratio() const {
  return storedSize == 0 ? 0.0
                         : static_cast<double>(header.unpackedSize) / static_cast<double>(storedSize);
}

StageResult SummarisePackage(Platform& platform, TextConverter& converter,
                             OpenedPackage& package, PackageSummary& summary) {
  if (!EndsWithinFile(package)) return StageResult::Failed(Failure::kTruncatedPackage);
  summary.header = package.header();
  summary.parts = package.parts();
  summary.blockCount = package.directory().blockCount;
  summary.storedSize = package.directory().storedSize;

  // The name is a courtesy: a section that cannot be read, or whose root
  // start tag does not end in time, just goes without. The export ends once
  // the tag is read.
  RootAttributesDestination root;
  OneOutput outputs(root);
  (void)RunPackage(platform, &converter, package, {}, {.xml = true}, outputs, nullptr);
  // A signal stops the run as in every mode, even one that came while the
  // last piece was read.
  if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
  const auto encode = [&](char32_t c) { return Encoded(converter, c); };
  for (const auto& [name, value] : root.attributes()) {
    for (const char* wanted : kNameAttributes) {
      if (name == wanted && summary.name.empty()) summary.name = ResolveReferences(value, encode);
    }
    for (const char* wanted : kLanguageAttributes) {
      if (name == wanted) summary.languages.push_back(ResolveReferences(value, encode));
    }
  }
  // UTF-8 holds every character.
  if (!summary.name.empty() && !converter.ConvertsToUtf8()) {
    summary.nameCharactersLost = NameCharactersLost(platform, converter, package, kNameAttributes,
                                                    std::size(kNameAttributes));
  }
  return StageResult::Success();
}

StageResult SummarisePackage(Platform& platform, TextConverter& converter,
                             const PackageSource& source, PackageSummary& summary) {
  OpenedPackage package(platform);
  DiscardDestination nowhere;
  OneOutput outputs(nowhere);
  if (StageResult r = RunPackage(platform, nullptr, package, source,
                                 {.open = true, .directory = true}, outputs, nullptr);
      !r.ok()) {
    return r;
  }
  return SummarisePackage(platform, converter, package, summary);
}

}  // namespace vorlex
