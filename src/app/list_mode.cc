#include "app/list_mode.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/each_package.h"
#include "app/extraction_run.h"
#include "app/option_run.h"
#include "console/report.h"
#include "console/shown_text.h"
#include "package/opened_package.h"
#include "app/xml_export.h"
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

StageResult Summarise(Platform& platform, const std::string& path, Summary& summary) {
  OpenedPackage package(platform);
  if (StageResult r = package.Open(path); !r.ok()) return r;
  if (StageResult r = package.ReadDirectory(); !r.ok()) return r;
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
  for (const auto& [name, value] : root.attributes()) {
    for (const char* wanted : kNameAttributes) {
      if (name == wanted && summary.name.empty()) summary.name = value;
    }
    for (const char* wanted : kLanguageAttributes) {
      if (name == wanted) summary.languages.push_back(value);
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

std::string AsJson(const std::string& package, const Summary& summary) {
  const PackageHeader& header = summary.header;
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (uint32_t k = 0; k < kPartCount; ++k) {
    parts.push_back({{"name", "da" + std::to_string(k)},
                     {"offset", summary.parts[k].start},
                     {"size", summary.parts[k].size}});
  }
  nlohmann::ordered_json line = {
      {"package", package},
      {"format_version", header.formatVersion},
      {"header_layout", LayoutName(header)},
      {"unpacked_size", header.unpackedSize},
      {"block_size", header.blockSize},
      {"block_count", summary.blockCount},
      {"stored_size", summary.storedSize},
      {"ratio", Ratio(summary)},
      {"xml_offset", header.xmlOffset},
      {"xml_size", header.xmlSize},
      {"parts", parts},
  };
  if (!summary.name.empty()) line["name"] = summary.name;
  if (!summary.languages.empty()) line["languages"] = summary.languages;
  // Text in a legacy character set is not UTF-8: such bytes become U+FFFD.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

int ListPackages(Platform& platform, const Options& options) {
  bool first = true;
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    Summary summary;
    const StageResult result = Summarise(platform, package, summary);
    if (!result.ok()) {
      ReportToStandardError(platform, package, result);
      return false;
    }
    if (options.json) {
      lines.Message(AsJson(package, summary));
    } else {
      // The name as a message, so that a console shows it; the details as
      // bytes, since the dictionary's name there is in the converted set.
      lines.Message((first ? "" : "\n") + ShownName(platform, package) + "\n");
      lines.Bytes(Details(platform, summary));
      first = false;
    }
    return true;
  });
}

}  // namespace vorlex
