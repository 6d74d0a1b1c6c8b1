// Text that goes into JSON: the system's bytes as UTF-8 with the bytes that
// do not decode kept as lone-surrogate escapes, and JSON strings made of it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/escaped_utf8.h"
#include "console/json_line.h"

namespace vorlex::testing {
namespace {

TEST(JsonText, KeepsEveryByteThatDoesNotDecodeAsAnEscape) {
  const struct {
    const char* name;
    std::string bytes;
    std::string json;  // JsonString(Utf8WithEscapes(bytes))
  } cases[] = {
      {"ASCII", "words.dic", "\"words.dic\""},
      {"quote, backslash, controls", "a\"b\\c\n\x1b", "\"a\\\"b\\\\c\\u000a\\u001b\""},
      {"well-formed UTF-8 of each length", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x9a",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\x9a\""},
      {"two stray bytes, in either order", "bad\xff\xfe.dic", "\"bad\\udcff\\udcfe.dic\""},
      {"the other order", "bad\xfe\xff.dic", "\"bad\\udcfe\\udcff.dic\""},
      {"a lead byte cut short", "x\xe2\x82", "\"x\\udce2\\udc82\""},
      {"an overlong form", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"an encoded surrogate", "\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"KOI8-R bytes", "\xf3\xcc\xcf\xd7\xc1\xd2\xd8", "\"\\udcf3\\udccc\\udccf\\udcd7\\udcc1\\udcd2\\udcd8\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JsonString(Utf8WithEscapes(c.bytes)), c.json);
  }
}

// What a JSON reader gets: well-formed text stays itself, and a string
// without escapes parses as the text it was made from.
TEST(JsonText, ALineParsesAsItsMembers) {
  JsonLine line;
  line.Text("package", Utf8WithEscapes("Словарь \"1\".dic"));
  line.Value("ok", false);
  line.Value("parts", nlohmann::ordered_json::array({1, 2}));
  const std::string text = line.Finish();
  ASSERT_TRUE(text.ends_with("}\n"));
  EXPECT_EQ(nlohmann::json::parse(text),
            nlohmann::json({{"package", "Словарь \"1\".dic"}, {"ok", false}, {"parts", {1, 2}}}));
  EXPECT_EQ(JsonLine().Finish(), "{}\n");
}

}  // namespace
}  // namespace vorlex::testing
