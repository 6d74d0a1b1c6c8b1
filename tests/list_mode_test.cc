// -l on the in-memory platform: the dictionary's name and languages come
// from the root element's start tag, and the XML section is read only as far
// as that tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"
#include "text/xml_export.h"
#include "text/xml_root.h"

namespace vorlex::testing {
namespace {

// A prefix of a document reads as complete only where the whole document
// reads the same, and the root start tag itself is enough.
TEST(ListMode, ARootStartTagReadsTheSameFromAnyPrefixThatHoldsIt) {
  const struct {
    std::string before;  // what comes before the root start tag
    std::string tag;
    XmlAttributes attributes;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- <d name=\"no\"> -->\n<!DOCTYPE d>",
       "<d name=\"N\" from='en' to=\"fr\">", {{"name", "N"}, {"from", "en"}, {"to", "fr"}}},
      {"", "<d/>", {}},
      {"", "<dictionary  name = \"a>b\" >", {{"name", "a>b"}}},
      {"<?pi ?>", "<d a=\"1\" b>", {{"a", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string text = c.before + c.tag + "body</d>";
    const RootStartTag whole = ReadRootStartTag(text);
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.attributes, c.attributes);
    for (size_t n = 0; n <= text.size(); ++n) {
      const RootStartTag part = ReadRootStartTag(std::string_view(text).substr(0, n));
      if (part.complete) {
        EXPECT_EQ(part.attributes, c.attributes) << n;
      }
      if (n >= c.before.size() + c.tag.size()) {
        EXPECT_TRUE(part.complete) << n;
      }
    }
  }
}

// However large the section, only the pieces up to the end of the root start
// tag are read, and a tag that goes on for megabytes names nothing.
TEST(ListMode, ReadsTheXmlSectionOnlyAsFarAsTheRootStartTag) {
  const std::u16string content(3 << 20, u'a');
  const struct {
    const char* name;
    std::u16string xml;
    const char* dictionary;  // null: no name
    std::vector<std::string> languages;
    size_t reads;  // of the section, at most
  } cases[] = {
      {"small tag first", u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><d name=\"Big\" from=\"en\" "
                          u"to=\"fr\">" + content + u"</d>",
       "Big", {"en", "fr"}, 1},
      {"tag in the second piece",
       u"<!--" + std::u16string(600000, u'-') + u"--><d title=\"Late\" lang=\"de\">" + content +
           u"</d>",
       "Late", {"de"}, 2},
      // One byte of converted text per two of the section, and a piece may
      // end a unit early.
      {"tag without end", u"<d name=\"" + content + content, nullptr, {},
       2 * kRootStartTagLimit / kXmlPieceBytes + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PackageLayout layout;
    layout.stream = Bytes(16, 0);
    layout.xml = Utf16Le(c.xml);
    const BuiltPackage built = WritePackage(layout);
    MemoryPlatform platform;
    platform.AddFile("a.dic", built.bytes);
    ASSERT_EQ(RunInMemory(platform, {"-l", "--json", "a.dic"}), 0);
    const nlohmann::json line = nlohmann::json::parse(platform.Output());
    if (c.dictionary != nullptr) {
      EXPECT_EQ(line.value("name", ""), c.dictionary);
      EXPECT_EQ(line.value("languages", std::vector<std::string>{}), c.languages);
    } else {
      EXPECT_FALSE(line.contains("name"));
      EXPECT_FALSE(line.contains("languages"));
    }
    const std::vector<uint64_t> offsets = platform.ReadOffsets("a.dic");
    EXPECT_LE(std::count_if(offsets.begin(), offsets.end(),
                            [&](uint64_t offset) {
                              return offset >= built.xmlOffset &&
                                     offset < built.xmlOffset + layout.xml.size();
                            }),
              c.reads);
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
