// The package's XML description, written as <name>.xml.
#pragma once

#include "console/stage_result.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/owned.h"

namespace vorlex {

inline constexpr char kXmlSeekMessage[] =
    "\nERROR: Cannot seek xml data from source file!\n";
inline constexpr char kXmlReadMessage[] =
    "\nERROR: Cannot read xml data from source file!\n";
inline constexpr char kXmlConvertMessage[] = "\nERROR: Cannot convert xml data!\n";
inline constexpr char kXmlCreateMessage[] = "\nERROR: Cannot create xml file!\n";
inline constexpr char kXmlWriteMessage[] = "\nERROR: Cannot write xml file!\n";

// What the XML stage leaves with the run. Declared so that the ANSI buffer is
// released before the wide one; the run closes the file on its error exit.
struct XmlSection {
  HeapBlock wideBuffer;
  HeapBlock ansiBuffer;
  OpenFile file;
};

// Reads the XML section, converts it to the user's character set and writes
// it to fileName; the file is created only once the conversion succeeded.
// Does nothing at all when the package has no XML section.
StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, const char* fileName,
                             XmlSection& xml);

}  // namespace vorlex
