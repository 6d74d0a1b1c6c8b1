// The attributes of an XML document's root element, read without a parser.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlex {

// The root element's attributes in order, as name and value; nothing when
// the text has no root element that can be read (the declaration, comments,
// processing instructions and a document type before it are skipped).
// Entity references in values are left as they stand.
std::vector<std::pair<std::string, std::string>> RootAttributes(std::string_view text);

}  // namespace vorlex
