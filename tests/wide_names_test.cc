// Names between Windows' UTF-16 and the program's UTF-8, and how long a name
// is in UTF-16 code units.
#include "base/wide_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlex {
namespace {

// Each row is checked in both directions, so a name that goes to UTF-8 and back is the same name,
// even where its UTF-16 is not well formed.
TEST(WideNames, ConvertEveryNameBothWays) {
  const struct {
    const char* name;
    std::u16string wide;
    // A literal is split where a hex digit follows an escape: "\xBDb" would be read as one longer
    // escape.
    std::string utf8;
  } cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"sub\\words.dic", "sub\\words.dic"},
      {"two-byte characters", u"\u0421\u043b\u043e\u0432\u0430\u0440\u044c \u039b\u03b5\u03be",
       "\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x80\xD1\x8C \xCE\x9B\xCE\xB5\xCE\xBE"},
      {"three-byte characters", u"\u65e5\u672c\u8a9e\uffff", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xEF\xBF\xBF"},
      {"surrogate pairs", u"\U0001F4DA\U0010FFFF", "\xF0\x9F\x93\x9A\xF4\x8F\xBF\xBF"},
      // Windows allows these in names; each keeps its own three bytes.
      {"unpaired lead surrogate", u"a\xD83D" "b", "a\xED\xA0\xBD" "b"},
      {"unpaired trail surrogate at the end", u"a\xDCDA", "a\xED\xB3\x9A"},
      {"trail before lead", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    // The length is taken from the UTF-8 but counted in UTF-16 units: the two surrogate pairs are
    // 8 bytes and 4 units.
    EXPECT_EQ(WideLength(c.utf8), c.wide.size());
  }
}

// Checked one way only, since U+FFFD does not tell which byte it replaced.
TEST(WideNames, ReplaceEachByteThatStartsNoCharacter) {
  const struct {
    const char* name;
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"lone continuation byte", "a\x80", u"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"cut short at the end", "\xE6\x97", u"\uFFFD\uFFFD"},
      {"cut short by ASCII", "\xF0\x9F\x93" "a", u"\uFFFD\uFFFD\uFFFD" "a"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"never a lead byte", "\xFF\xF8", u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
    // The length counts replacements as the conversion makes them: the cut-short E6 97 is 2 units,
    // not 1.
    EXPECT_EQ(WideLength(c.utf8), c.wide.size());
  }
}

}  // namespace
}  // namespace vorlex
