// The XML files vorlex writes, read as XML tools read them: with libxml2.
#pragma once

#include <optional>
#include <string>

namespace vorlex::testing {

// The text of the root element as libxml2 reads document (in UTF-8, whatever
// the document's own set), or nothing when libxml2 refuses it.
std::optional<std::string> ReadXml(const std::string& document);

}  // namespace vorlex::testing
