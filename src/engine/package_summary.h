// What -l tells of a package, read from its header, its block directory and
// the start of its XML description; nothing is inflated.
#pragma once

#include <string>
#include <vector>

#include "failure/stage_result.h"
#include "package/opened_package.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

struct PackageSummary {
  PackageHeader header;
  PartRanges parts;
  uint32_t blockCount = 0;
  uint64_t storedSize = 0;  // every block's compressed bytes
  // From the XML root element's attributes, references resolved, in the
  // converter's character set; empty when it gives none.
  std::string name;
  std::vector<std::string> languages;
  // How many characters of the name the set lacks (a "?" or a close letter
  // stands for each in name).
  uint64_t nameCharactersLost = 0;

  const char* LayoutName() const;
  // Unpacked bytes per stored byte; 0 when nothing is stored.
  double Ratio() const;
};

// Summarises package, whose directory has been read, its name and
// languages in converter's set; refuses a package whose blocks or XML
// section run past the file's end.
StageResult SummarisePackage(Platform& platform, TextConverter& converter,
                             OpenedPackage& package, PackageSummary& summary);
// The same for the package source names, opened and its directory read
// first.
StageResult SummarisePackage(Platform& platform, TextConverter& converter,
                             const PackageSource& source, PackageSummary& summary);

}  // namespace vorlex
