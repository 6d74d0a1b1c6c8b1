/*
 * Prints a summary of each package, as JSON or as aligned text. ListPackages picks a converter;
 * its callback has SummarisePackage fill a PackageSummary, which AsJson or Details turns into text
 * for PackageLines. A failure goes into the JSON line or to standard error and makes the turn
 * return false.
 */
#include "cli/list_mode.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/each_package.h"
#include "cli/option_run.h"
#include "cli/package_operand.h"
#include "engine/package_summary.h"
#include "console/json_line.h"
#include "console/loss_report.h"
#include "console/report.h"
#include "console/shown_text.h"

namespace vorlex {
namespace {

// The lines below the package's name.
std::string Details(Platform& platform, const PackageSummary& summary) {
  const PackageHeader& header = summary.header;
  char ratio[32];
  // Two decimals here, while the JSON line gets the number itself: 2.3456 shows as 2.35.
  std::snprintf(ratio, sizeof ratio, "%.2f", summary.Ratio());
  std::string text;
  auto line = [&](const std::string& label, const std::string& value) {
    // Values line up because labels are padded to 16 characters: "xml" gets 13 spaces. A longer
    // label still gets one space, and the size test keeps the unsigned subtraction from wrapping.
    text += "  " + label + std::string(label.size() < 16 ? 16 - label.size() : 1, ' ') + value + "\n";
  };
  line("format version", std::to_string(header.formatVersion) + " (" + summary.LayoutName() +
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
std::string AsJson(Platform& platform, const std::string& package, const PackageSummary& summary) {
  const PackageHeader& header = summary.header;
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (uint32_t k = 0; k < kPartCount; ++k) {
    // In a nlohmann list, pairs that each begin with a string become an object, so every part is
    // an object with name, offset and size.
    parts.push_back({{"name", "da" + std::to_string(k)},
                     {"offset", summary.parts[k].start},
                     {"size", summary.parts[k].size}});
  }
  // A failed package's line starts from JsonReport as well, so both outcomes share their first
  // members.
  JsonLine line = JsonReport(platform, package, StageResult::Success());
  line.Value("format_version", header.formatVersion);
  line.Value("header_layout", summary.LayoutName());
  line.Value("unpacked_size", header.unpackedSize);
  line.Value("block_size", header.blockSize);
  line.Value("block_count", summary.blockCount);
  line.Value("stored_size", summary.storedSize);
  line.Value("ratio", summary.Ratio());
  line.Value("xml_offset", header.xmlOffset);
  line.Value("xml_size", header.xmlSize);
  line.Value("parts", parts);
  if (!summary.name.empty()) line.Value("name", summary.name);
  if (!summary.languages.empty()) line.Value("languages", summary.languages);
  return line.Finish();
}

}  // namespace

int ListPackages(Platform& platform, TextConverter& converter, const Options& options) {
  // JSON is UTF-8; so is every message on a platform whose names are, and
  // the listing is one message there.
  const bool utf8 = options.json || NamesAreUtf8();
  // Every system knows UTF-8; were it missing, JSON would hold U+FFFD for
  // what did not convert, never text that is not UTF-8.
  std::unique_ptr<TextConverter> utf8Converter;
  // The status can be dropped because the next line tests the pointer instead and falls back to
  // the caller's converter.
  if (utf8) (void)platform.OpenConverter("UTF-8", utf8Converter);
  TextConverter& shown = utf8Converter ? *utf8Converter : converter;
  // Lives outside the callback, which captures it by reference, so it carries over from one
  // package to the next.
  bool first = true;
  return ForEachPackage(platform, options.operands,
                        [&](const std::string& package, PackageLines& lines) {
    PackageSummary summary;
    const StageResult result = SummarisePackage(platform, shown, SourceOfOperand(package), summary);
    if (options.json) {
      // A failure is written to standard output as a line too, so each turn gives one line whether
      // or not it succeeded.
      lines.Message(result.ok() ? AsJson(platform, package, summary)
                                : JsonReport(platform, package, result).Finish());
      return result.ok();
    }
    if (!result.ok()) {
      ReportToStandardError(platform, package, result);
      return false;
    }
    // Tested before the heading is written, so a package refused here leaves nothing on standard
    // output.
    if (options.strict && summary.nameCharactersLost != 0) {
      ReportToStandardError(platform, package, StageResult::Failed(Failure::kNameCharactersLost));
      return false;
    }
    // The name as a message, so that a console shows it; the details as
    // bytes, since the dictionary's name there is in the converted set.
    const std::string heading = (first ? "" : "\n") + ShownName(platform, package) + "\n";
    // Cleared only when a package is about to print: if the first package fails and the second
    // succeeds, the output does not begin with a blank line.
    first = false;
    if (utf8) {
      lines.Message(heading + Details(platform, summary));
    } else {
      lines.Message(heading);
      lines.Bytes(Details(platform, summary));
    }
    // Under strict the count is 0 by now; otherwise the losses are reported and the turn still
    // counts as a success.
    ReportLosses(platform, shown, package,
                 TextLosses{.nameCharacters = summary.nameCharactersLost});
    return true;
  });
}

}  // namespace vorlex
