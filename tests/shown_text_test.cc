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

// The terminal's set decides what is a control: C1 in UTF-8 is two bytes,
// in an 8-bit set one, and in GBK or Shift_JIS the same bytes are parts of
// characters.
TEST(ShownText, ReplacesControlCharactersOfTheTerminalsSetOnly) {
  const struct {
    std::string text;
    const char* charset;
    std::string shown;
  } cases[] = {
      {"plain name.dic", "UTF-8", "plain name.dic"},
      {"\x1b]0;title\x07", "UTF-8", "?]0;title?"},
      {"\x1b[2J", "GBK", "?[2J"},
      {"line\r\nforged", "UTF-8", "line??forged"},
      {std::string("a\0b", 3), "GBK", "a?b"},
      {"\t\x1f\x7f", "UTF-8", "???"},
      // C1 controls in UTF-8, one '?' each; the characters around them stay.
      {"\xc2\x9b" "31m", "UTF-8", "?31m"},
      {"\xc2\x80\xc2\x9f\xc2\xa0\xc3\xa9", "UTF-8", "??\xc2\xa0\xc3\xa9"},
      {"\xe2\x80\x9b\xf0\x9f\x93\x9a", "UTF-8", "\xe2\x80\x9b\xf0\x9f\x93\x9a"},
      // A lone byte is no C1 control to a UTF-8 terminal.
      {"\xc2", "UTF-8", "\xc2"},
      {"\x9b" "31m", "UTF-8", "\x9b" "31m"},
      // In another set the same bytes are a character (GBK), as are trail
      // bytes in the ASCII range (Shift_JIS).
      {"\xc2\x9b", "GBK", "\xc2\x9b"},
      {"\x83\x5c\x95\x7e", "SHIFT_JIS", "\x83\x5c\x95\x7e"},
      // In 8-bit sets a single byte 0x80 to 0x9F is a C1 control where the
      // set has it so, and a letter where the set puts one there.
      {"a\x9b" "31m\x85z\xe9", "ISO-8859-1", "a?31m?z\xe9"},
      {"\xc2\x9b", "ISO-8859-1", "\xc2?"},
      {"\x9b\x85\xc1", "ISO-8859-5", "??\xc1"},
      {"\x9b\x85\xc1", "KOI8-R", "\x9b\x85\xc1"},
      {"\x85\x9b", "CP1252", "\x85\x9b"},
      // Bytes the set leaves undefined are no safer.
      {"\x81\x8d", "CP1252", "??"},
      // EUC-JP: a C1 byte alone, and a character of three bytes from 0x8F.
      {"\x9b\x8f\xb0\xa1", "EUC-JP", "?\x8f\xb0\xa1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + ": " + c.shown);
    MemoryPlatform platform;
    platform.SetCharset(c.charset);
    EXPECT_EQ(ShownText(platform, c.text), c.shown);
    // -e chooses the output's set, not the terminal's.
    std::unique_ptr<TextConverter> chosen;
    ASSERT_TRUE(platform
                    .OpenConverter(std::string(c.charset) == "UTF-8" ? "ISO-8859-1" : "UTF-8",
                                   chosen)
                    .ok());
    EXPECT_EQ(ShownText(platform, c.text), c.shown);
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
