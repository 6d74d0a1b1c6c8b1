// -l on the in-memory platform: the dictionary's name and languages come
// from the root element's start tag, the XML section is read only as far as
// that tag, and the text form shows no control character of a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "expect_released.h"
#include "memory_run.h"
#include "package_writer.h"
#include "engine/xml_export.h"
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

// A name that would retitle the window, clear the screen and forge a line,
// in the package's path and in the root element's attributes.
TEST(ListMode, TheTextFormShowsNoControlCharacterOfAName) {
  PackageLayout layout;
  layout.stream = Bytes(16, 0);
  layout.xml = Utf16Le(
      u"<d name=\"A\u001b]0;owned\u0007B\u001b[2JC\r\nD\u009bE\" from=\"en\rfr\" to=\"x\">");
  const std::string path = "\x1b[31mred\r.dic";
  MemoryPlatform platform;
  platform.AddFile(path, WritePackage(layout).bytes);
  ASSERT_EQ(RunInMemory(platform, {"-l", path}), 0);
  const std::string& output = platform.Output();
  EXPECT_TRUE(output.starts_with("?[31mred?.dic\n")) << output;
  EXPECT_NE(output.find("\n  name            A?]0;owned?B?[2JC??D?E\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("\n  languages       en?fr, x\n"), std::string::npos) << output;
  EXPECT_EQ(output.find_first_of("\x1b\x07\r"), std::string::npos);

  // JSON escapes them itself.
  MemoryPlatform json;
  json.AddFile(path, WritePackage(layout).bytes);
  ASSERT_EQ(RunInMemory(json, {"-l", "--json", path}), 0);
  const nlohmann::json line = nlohmann::json::parse(json.Output());
  EXPECT_EQ(line["package"], path);
  EXPECT_EQ(line["name"], "A\x1b]0;owned\x07" "B\x1b[2JC\r\nD\xc2\x9b" "E");
  EXPECT_EQ(line["languages"], nlohmann::json::array({"en\rfr", "x"}));
}

}  // namespace
}  // namespace vorlex::testing
