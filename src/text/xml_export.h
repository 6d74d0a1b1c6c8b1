// The package's XML description, converted to the user's character set.
#pragma once

#include <cstddef>

#include "failure/stage_result.h"
#include "output/destination.h"
#include "package/package_file.h"
#include "package/package_header.h"

namespace vorlex {

// How much of the section is read and converted at a time: enough for any
// declaration, and memory stays the same whatever the section's size.
inline constexpr size_t kXmlPieceBytes = size_t{1} << 20;
// The least a piece can be, so that each holds a surrogate pair.
inline constexpr size_t kSmallestXmlPiece = 8;

// Reads the XML section, converts it, makes its declaration name the
// character set it is now in and hands it to destination. The section goes
// in pieces of pieceBytes (whole in a set that keeps state between
// characters); the destination is opened once the text is known not to be
// empty, and discarded when a later piece cannot be read or converted, so a
// failed conversion leaves nothing. Does nothing at all when the package has
// no XML section. The buffers live only as long as the call.
StageResult ExportXmlSection(Platform& platform, const PackageFile& package,
                             const PackageHeader& header, Destination& destination,
                             size_t pieceBytes = kXmlPieceBytes);

}  // namespace vorlex
