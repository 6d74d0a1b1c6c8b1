// Which characters of the dictionary's name the user's character set lacks,
// which its converted text, with a "?" or a close letter in their place,
// cannot tell.
#pragma once

#include <cstddef>

#include "package/opened_package.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex {

// Reads the name as the listing does (the root element's first name
// attribute, references resolved), but from the section's own UTF-16LE,
// and converts it alone: how many of its characters converter's set lacks.
// 0 when there is no name or it cannot be read.
size_t NameCharactersLost(Platform& platform, TextConverter& converter,
                          const OpenedPackage& package, const char* const* nameAttributes,
                          size_t nameAttributeCount);

}  // namespace vorlex
