#include "app/list_mode.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/each_package.h"
#include "app/extraction_run.h"
#include "app/option_run.h"
#include "app/xml_export.h"
#include "base/utf16_units.h"
#include "console/json_line.h"
#include "console/report.h"
#include "console/shown_text.h"
#include "package/opened_package.h"
#include "text/convert_wide.h"
#include "text/xml_references.h"
#include "text/xml_root.h"

namespace vorlex {
namespace {

// Attributes of the root element that name the dictionary and its languages.
constexpr const char* kNameAttributes[] = {"name", "title"};
constexpr const char* kLanguageAttributes[] = {"from", "to", "lang", "language", "languages",
                                               "source", "target"};

struct Summary {
  PackageHeader header;
  PartRanges parts;
  uint32_t blockCount = 0;
  uint64_t storedSize = 0;  // every block's compressed bytes
  std::string name;
  std::vector<std::string> languages;
};

// c in the set the platform converts to; empty when it cannot be had.
std::string Encoded(Platform& platform, char32_t c) {
  char16_t units[2];
  unsigned char wide[4];
  const size_t count = EncodeUtf16(c, units);
  for (size_t i = 0; i < count; ++i) {
    wide[2 * i] = units[i] & 0xFF;
    wide[2 * i + 1] = units[i] >> 8;
  }
  unsigned char out[16];
  size_t length = 0;
  if (!ConvertToCharset(platform, wide, 2 * count, out, sizeof out, length).ok()) return {};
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

StageResult Summarise(Platform& platform, const std::string& path, Summary& summary) {
  OpenedPackage package(platform);
  if (StageResult r = package.Open(path); !r.ok()) return r;
  if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
  if (!EndsWithinFile(package)) return StageResult::Failed(Failure::kTruncatedPackage);
  summary.header = package.header();
  summary.parts = package.parts();
  summary.blockCount = package.directory().blockCount;
  summary.storedSize = package.directory().storedSize;

  // The name is a courtesy: a section that cannot be read, or whose root
  // start tag does not end in time, just goes without. The export ends once
  // the tag is read.
  RootAttributesDestination root;
  (void)ExportXmlSection(platform, package.file(), package.header(), root);
  // A signal stops the run as in every mode, even one that came while the
  // last piece was read.
  if (platform.InterruptSignal() != 0) return StageResult::Failed(Failure::kInterrupted);
  const auto encode = [&](char32_t c) { return Encoded(platform, c); };
  for (const auto& [name, value] : root.attributes()) {
    for (const char* wanted : kNameAttributes) {
      if (name == wanted && summary.name.empty()) summary.name = ResolveReferences(value, encode);
    }
    for (const char* wanted : kLanguageAttributes) {
      if (name == wanted) summary.languages.push_back(ResolveReferences(value, encode));
    }
  }
  return StageResult::Success();
}

const char* LayoutName(const PackageHeader& header) {
  return header.formatVersion == kShiftedLayoutVersion ? "shifted" : "standard";
}

// Unpacked bytes per stored byte; 0 when nothing is stored.
double Ratio(const Summary& summary) {
  return summary.storedSize == 0 ? 0.0
                                 : static_cast<double>(summary.header.unpackedSize) /
                                       static_cast<double>(summary.storedSize);
}

// The lines below the package's name.
std::string Details(Platform& platform, const Summary& summary) {
  const PackageHeader& header = summary.header;
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", Ratio(summary));
  std::string text;
  auto line = [&](const std::string& label, const std::string& value) {
    text += "  " + label + std::string(label.size() < 16 ? 16 - label.size() : 1, ' ') + value + "\n";
  };
  line("format version", std::to_string(header.formatVersion) + " (" + LayoutName(header) +
                             " header layout)");
  line("unpacked size", std::to_string(header.unpackedSize));
  line("block size", std::to_string(header.blockSize));
  line("block count", std::to_string(summary.blockCount));
  line("stored size", std::to_string(summary.storedSize) + " (ratio " + ratio + ":1)");
  line("xml", "offset " + std::to_string(header.xmlOffset) + ", size " +
                  std::to_string(header.xmlSize));
  for (uint32_t k = 0; k < kPartCount; ++k) {
    line("da" + std::to_string(k), "offset " + std::to_string(summary.parts[k].start) +
                                       ", size " + std::to_string(summary.parts[k].size));
  }
  if (!summary.name.empty()) line("name", ShownText(platform, summary.name));
  if (!summary.languages.empty()) {
    std::string languages;
    for (const std::string& language : summary.languages) {
      languages += (languages.empty() ? "" : ", ") + ShownText(platform, language);
    }
    line("languages", languages);
  }
  return text;
}

// Its text is UTF-8: the run converts to UTF-8 for JSON.
std::string AsJson(Platform& platform, const std::string& package, const Summary& summary) {
  const PackageHeader& header = summary.header;
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (uint32_t k = 0; k < kPartCount; ++k) {
    parts.push_back({{"name", "da" + std::to_string(k)},
                     {"offset", summary.parts[k].start},
                     {"size", summary.parts[k].size}});
  }
  JsonLine line = JsonReport(platform, package, StageResult::Success());
  line.Value("format_version", header.formatVersion);
  line.Value("header_layout", LayoutName(header));
  line.Value("unpacked_size", header.unpackedSize);
  line.Value("block_size", header.blockSize);
  line.Value("block_count", summary.blockCount);
  line.Value("stored_size", summary.storedSize);
  line.Value("ratio", Ratio(summary));
  line.Value("xml_offset", header.xmlOffset);
  line.Value("xml_size", header.xmlSize);
  line.Value("parts", parts);
  if (!summary.name.empty()) line.Value("name", summary.name);
  if (!summary.languages.empty()) line.Value("languages", summary.languages);
  return line.Finish();
}

}  // namespace

int ListPackages(Platform& platform, const Options& options) {
  // JSON is UTF-8; so is every message on a platform whose names are, and
  // the listing is one message there.
  const bool utf8 = options.json || NamesAreUtf8();
  // Every system knows UTF-8; were it missing, JSON would hold U+FFFD for
  // what did not convert, never text that is not UTF-8.
  if (utf8) (void)platform.SelectCharset("UTF-8");
  bool first = true;
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    Summary summary;
    const StageResult result = Summarise(platform, package, summary);
    if (options.json) {
      lines.Message(result.ok() ? AsJson(platform, package, summary)
                                : JsonReport(platform, package, result).Finish());
      return result.ok();
    }
    if (!result.ok()) {
      ReportToStandardError(platform, package, result);
      return false;
    }
    // The name as a message, so that a console shows it; the details as
    // bytes, since the dictionary's name there is in the converted set.
    const std::string heading = (first ? "" : "\n") + ShownName(platform, package) + "\n";
    first = false;
    if (utf8) {
      lines.Message(heading + Details(platform, summary));
    } else {
      lines.Message(heading);
      lines.Bytes(Details(platform, summary));
    }
    return true;
  });
}

}  // namespace vorlex
