// References in an attribute's value, resolved for the dictionary's name.
#include <gtest/gtest.h>

#include "text/xml_references.h"

namespace vorlex::testing {
namespace {

TEST(XmlReferences, ResolvesWhatNamesACharacterAndKeepsTheRest) {
  // Each character as "<U+XXXX>", so that the cases show what was asked for.
  const auto encode = [](char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "<U+%04X>", static_cast<unsigned>(c));
    return std::string(text);
  };
  const struct {
    const char* text;
    const char* resolved;
  } cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"&#1046;&#x416;&#X416;", "<U+0416><U+0416>&#X416;"},
      {"&#x1F4DA;", "<U+1F4DA>"},
      {"&#xd800; &#0; &#x110000; &#1a; &#; &#x;", "&#xd800; &#0; &#x110000; &#1a; &#; &#x;"},
      {"&nbsp; &amp &", "&nbsp; &amp &"},
      {"&amp;amp;", "&amp;"},
      {"", ""},
      {"no reference", "no reference"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ResolveReferences(c.text, encode), c.resolved);
  }
  // A character the set cannot give stays a reference.
  EXPECT_EQ(ResolveReferences("a&#x416;b", [](char32_t) { return std::string(); }), "a&#x416;b");
}

}  // namespace
}  // namespace vorlex::testing
