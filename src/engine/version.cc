/*
 * Builds the version texts from the project's version macro and the libraries' own reports.
 */
#include "engine/version.h"

#include "package/inflate_block.h"
#include "platform/platform.h"

#ifndef VORLEX_VERSION
#error "VORLEX_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace vorlex {

std::string VersionText() {
  // No newline follows the last piece, which brings its own.
  return "vorlex " VORLEX_VERSION "\n" + InflateLibraryVersion() + "\n" + SystemLibraryVersions();
}

const char* VersionNumber() { return VORLEX_VERSION; }

}  // namespace vorlex
