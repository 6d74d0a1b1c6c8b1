/*
 * Returns the libdeflate version its header declared at compile time.
 */
#include "package/inflate_block.h"

#include <libdeflate.h>

namespace vorlex {

std::string InflateLibraryVersion() { return "libdeflate " LIBDEFLATE_VERSION_STRING; }

}  // namespace vorlex
