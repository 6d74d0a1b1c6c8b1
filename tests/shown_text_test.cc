// Names as the user is shown them: their control characters become '?', so
// that a name can neither drive the terminal nor forge a line, while every
// other character, of any set, stays.
#include "console/shown_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "example_package.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

TEST(ShownText, ReplacesControlCharactersOnly) {
  const struct {
    std::string text;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"plain name.dic", true, "plain name.dic"},
      {"\x1b]0;title\x07", true, "?]0;title?"},
      {"\x1b[2J", false, "?[2J"},
      {"line\r\nforged", true, "line??forged"},
      {std::string("a\0b", 3), false, "a?b"},
      {"\t\x1f\x7f", true, "???"},
      // C1 controls in UTF-8, one '?' each; the characters around them stay.
      {"\xc2\x9b" "31m", true, "?31m"},
      {"\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9", true, "??\xc2\xa0\xc3\xa9"},
      {"\xe2\x80\x9b\xf0\x9f\x93\x9a", true, "\xe2\x80\x9b\xf0\x9f\x93\x9a"},
      {"\xc2", true, "\xc2"},
      // In another set the same bytes are a character (GBK), as are trail
      // bytes in the ASCII range (Shift_JIS).
      {"\xc2\x9b", false, "\xc2\x9b"},
      {"\x83\x5c\x95\x7e", false, "\x83\x5c\x95\x7e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ShownText(c.text, c.utf8), c.shown);
  }
}

// Every line that quotes a name given on the command line; JSON escapes
// controls itself and keeps the name as it is.
TEST(ShownText, MessagesShowNamesWithoutTheirControls) {
  const std::string name = "\x1b]0;t\x07\x1b[2J\r\n\xc2\x9bx";
  const std::string shown = "?]0;t??[2J???x";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
  } cases[] = {
      {{"-t", name + ".dic"}, shown + ".dic: OK\n", ""},
      {{"-d", "out", name + ".dic"}, shown + ".dic: extracted to out/" + shown + "\n", ""},
      {{"-t", "no" + name + ".dic"}, "",
       "vorlex: no" + shown + ".dic: Cannot open source file (No such file or directory)\n"},
      {{"-q", "a.dic", "b", name}, "",
       "vorlex: extra operand '" + shown + "'\nTry 'vorlex --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + c.errors);
    MemoryPlatform platform;
    platform.AddFile(name + ".dic", MakeExamplePackage().built.bytes);
    (void)RunInMemory(platform, c.arguments);
    EXPECT_EQ(platform.Output(), c.output);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
  }

  MemoryPlatform platform;
  platform.AddFile(name + ".dic", MakeExamplePackage().built.bytes);
  ASSERT_EQ(RunInMemory(platform, {"-t", "--json", name + ".dic"}), 0);
  EXPECT_EQ(nlohmann::json::parse(platform.Output())["package"], name + ".dic");
}

}  // namespace
}  // namespace vorlex::testing
