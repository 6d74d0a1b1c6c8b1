// The package's XML description, converted to the user's character set.
#pragma once

#include <cstddef>

#include "failure/stage_result.h"
#include "output/destination.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "package/xml_section.h"
#include "platform/platform.h"
#include "text/xml_converter.h"

namespace vorlex {

// Reads the XML section and hands it, converted and relabelled, to
// destination in pieces of pieceBytes; does nothing when the package has
// none. The buffers live only as long as the call. losses as XmlConverter
// takes it; stop as ReadXmlSection takes it.
inline StageResult ExportXmlSection(Platform& platform, TextConverter& converter,
                                    const PackageFile& package,
                                    const PackageHeader& header, Destination& destination,
                                    size_t pieceBytes = kXmlPieceBytes,
                                    TextLosses* losses = nullptr, RunStop* stop = nullptr) {
  XmlConverter xml(platform, converter, destination, header.xmlSize, pieceBytes, losses);
  return ReadXmlSection(platform, package, header, xml, pieceBytes, stop);
}

}  // namespace vorlex
