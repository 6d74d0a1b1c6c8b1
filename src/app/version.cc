#include "app/version.h"

#ifdef VORLEX_WITH_LIBDEFLATE
#include <libdeflate.h>
#else
#include <zlib.h>
#endif
#ifndef _WIN32
#include <unicode/uvernum.h>
#endif

#ifndef VORLEX_VERSION
#error "VORLEX_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace vorlex {

std::string VersionText() {
  std::string text = "vorlex " VORLEX_VERSION "\n";
#ifdef VORLEX_WITH_LIBDEFLATE
  text += "libdeflate " LIBDEFLATE_VERSION_STRING "\n";
#else
  // The library linked in, which may be newer than the header.
  text += std::string("zlib ") + zlibVersion() + "\n";
#endif
#ifndef _WIN32
  text += "ICU " U_ICU_VERSION "\n";
#endif
  return text;
}

}  // namespace vorlex
