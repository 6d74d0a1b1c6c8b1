#include "package/inflate_block.h"

#include <zlib.h>

namespace vorlex {

// The library linked in, which may be newer than the header.
std::string InflateLibraryVersion() { return std::string("zlib ") + zlibVersion(); }

}  // namespace vorlex
