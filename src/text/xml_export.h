// The package's XML description, written as <name>.xml.
#pragma once

#include "console/stage_result.h"
#include "package/package_header.h"
#include "platform/owned.h"

namespace vorlex {

// What the XML stage leaves with the run. Declared so that the ANSI buffer is
// released before the wide one; the run closes the file on its error exit.
struct XmlSection {
  HeapBlock wideBuffer;
  HeapBlock ansiBuffer;
  OpenFile file;
};

// Writes the XML section to fileName in the user's character set. Does
// nothing when the package has no XML section.
StageResult ExportXmlSection(Platform& platform, FileHandle package,
                             const PackageHeader& header, const char* fileName,
                             XmlSection& xml);

}  // namespace vorlex
