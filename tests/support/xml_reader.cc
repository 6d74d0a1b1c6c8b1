/*
 * Parses a document in memory with libxml2, network access off and its messages silenced, and
 * copies out the root element's text.
 */
#include "xml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace vorlex::testing {

std::optional<std::string> ReadXml(const std::string& document) {
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "section.xml",
                    nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeDoc);
  if (!doc) return std::nullopt;
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (root == nullptr) return std::nullopt;
  // libxml2 allocates this string for the caller, so it is copied before xmlFree releases it.
  xmlChar* content = xmlNodeGetContent(root);
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  return text;
}

}  // namespace vorlex::testing
