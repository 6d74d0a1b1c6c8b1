// The package's XML description, converted to the user's character set.
#pragma once

#include "console/stage_result.h"
#include "package/destination.h"
#include "package/package_file.h"
#include "package/package_header.h"

namespace vorlex {

inline constexpr char kXmlReadMessage[] =
    "\nERROR: Cannot read xml data from source file!\n";
inline constexpr char kXmlConvertMessage[] = "\nERROR: Cannot convert xml data!\n";
inline constexpr char kXmlCreateMessage[] = "\nERROR: Cannot create xml file!\n";
inline constexpr char kXmlWriteMessage[] = "\nERROR: Cannot write xml file!\n";

// Reads the XML section, converts it, makes its declaration name the
// character set it is now in and hands it to destination, which is opened
// only once the conversion succeeded. Does nothing at all when the
// package has no XML section. The buffers live only as long as the call.
StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, Destination& destination);

}  // namespace vorlex
