// Converting UTF-16LE text to the user's character set: one table of texts,
// each converted to UTF-8, windows-1252 and the double-byte CP932 (windows-932).
#include "text/convert_wide.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "memory_platform.h"
#include "package_writer.h"

namespace vorlex {
namespace {

using testing::Bytes;
using testing::Utf16Le;

// Feeds UTF-16LE bytes to ConvertToCharset and checks the bytes, the length and the count of
// replaced characters it gives back. The converter comes from a MemoryPlatform, whose SetCharset
// is called before LocaleConverter when a test needs a particular set. The first two tests run
// each row of a table against three sets, with one expected value per set in the row. The last two
// cover input at an odd address and the output size to reserve for a number of units.
struct ConversionCase {
  const char* name;
  Bytes input;
  std::optional<std::string> utf8, cp1252, cp932;  // nullopt: the conversion fails
  // Must not exceed the 64 bytes of the output array in the test. The limit counts output bytes,
  // not characters: with a capacity of 1, U+65E5 fails in UTF-8 (3 bytes) and in CP932 (2 bytes),
  // yet succeeds in windows-1252, where it becomes a single "?".
  uint64_t capacity = 64;
};

// Leaves half a code unit at the end: "ab" becomes 5 bytes, and the row that uses this expects the
// fifth to be ignored.
Bytes WithExtraByte(Bytes bytes) {
  bytes.push_back('c');
  return bytes;
}

TEST(ConvertToCharset, ConvertsToEachKindOfCharacterSet) {
  // Zero units at the end are dropped while those between characters stay, so "ab" with two zeros
  // gives "ab" but "a", zero, "b" keeps 3 units. Input with no whole unit left after that is a
  // failure, not an empty text.
  const ConversionCase cases[] = {
      {"ASCII", Utf16Le(u"abc"), "abc", "abc", "abc"},
      {"Latin-1 letters", Utf16Le(u"\u00e9 \u00fc"), "\xC3\xA9 \xC3\xBC", "\xE9 \xFC", "e u"},
      {"outside the code page: a close letter", Utf16Le(u"\u0100"), "\xC4\x80", "A", "A"},
      {"base and nonspacing mark compose", Utf16Le(u"e\u0301"), "\xC3\xA9", "\xE9", "e?"},
      {"Cyrillic", Utf16Le(u"\u0432\u043e\u0434\u0430"), "\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0",
       "????", "\x84\x72\x84\x80\x84\x74\x84\x70"},
      // ICU would drop an unmappable default-ignorable character silently.
      {"invisible filler without a mapping", Utf16Le(u"a\uffa0"), "a\xEF\xBE\xA0", "a?", "a?"},
      {"nothing but a filler", Utf16Le(u"\u3164"), "\xE3\x85\xA4", "?", "?"},
      {"CJK", Utf16Le(u"\u65e5\u672c"), "\xE6\x97\xA5\xE6\x9C\xAC", "??", "\x93\xFA\x96\x7B"},
      {"surrogate pair", Utf16Le(u"\U0001F600"), "\xF0\x9F\x98\x80", "?", "?"},
      {"lone surrogate", Utf16Le(std::u16string{0xD800, u'a'}), "\xEF\xBF\xBD" "a", "?a", "?a"},
      {"zero unit inside", Utf16Le(std::u16string(u"a\0b", 3)), std::string("a\0b", 3),
       std::string("a\0b", 3), std::string("a\0b", 3)},
      {"zero units at the end", Utf16Le(std::u16string(u"ab\0\0", 4)), "ab", "ab", "ab"},
      {"odd byte length", WithExtraByte(Utf16Le(u"ab")), "ab", "ab", "ab"},
      {"zero units only", Utf16Le(std::u16string(2, u'\0')), std::nullopt, std::nullopt,
       std::nullopt},
      {"one byte", Bytes{'a'}, std::nullopt, std::nullopt, std::nullopt},
      {"nothing", Bytes{}, std::nullopt, std::nullopt, std::nullopt},
      {"does not fit", Utf16Le(u"abcd"), std::nullopt, std::nullopt, std::nullopt, 3},
      {"fits exactly", Utf16Le(u"abc"), "abc", "abc", "abc", 3},
      {"multi-byte output does not fit", Utf16Le(u"\u65e5"), std::nullopt, "?", std::nullopt, 1},
  };
  const struct {
    const char* charset;
    std::optional<std::string> ConversionCase::*expected;
  } charsets[] = {
      {"UTF-8", &ConversionCase::utf8},
      {"windows-1252", &ConversionCase::cp1252},
      {"CP932", &ConversionCase::cp932},
  };
  for (const auto& charset : charsets) {
    testing::MemoryPlatform platform;
    platform.SetCharset(charset.charset);
    // One converter serves all the rows, failing ones included, so a row also shows that nothing
    // left by earlier rows changes its result.
    const std::unique_ptr<TextConverter> converter = platform.LocaleConverter();
    for (const ConversionCase& c : cases) {
      SCOPED_TRACE(std::string(charset.charset) + ": " + c.name);
      unsigned char out[64];
      size_t length = 0;
      const Status converted =
          ConvertToCharset(*converter, c.input.data(), c.input.size(), out, c.capacity, length);
      const std::optional<std::string>& expected = c.*charset.expected;
      if (expected) {
        EXPECT_TRUE(converted.ok());
        // Built from the length because the text may hold a zero byte.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), length), *expected);
      } else {
        EXPECT_FALSE(converted.ok());
        // A failed conversion reports no bytes, even when some of the text would have fit.
        EXPECT_EQ(length, 0u);
      }
    }
  }
}

// Each character the set lacks counts once, whatever takes its place: a
// close letter, "?", or "?" for a pair; a mark that composes into a
// character the set has is no loss, nor is a lone surrogate.
TEST(ConvertToCharset, CountsTheCharactersTheSetLacks) {
  const struct {
    const char* name;
    std::u16string text;
    size_t utf8, cp1252, cp932;
  } cases[] = {
      {"ASCII", u"abc", 0, 0, 0},
      {"a close letter", u"\u0100b", 0, 1, 1},
      {"base and mark that compose", u"e\u0301", 0, 0, 1},
      {"a mark no set composes", u"q\u0301", 0, 1, 1},
      {"Cyrillic", u"\u0432\u043e\u0434\u0430", 0, 4, 0},
      {"CJK", u"\u65e5\u672c", 0, 2, 0},
      {"a surrogate pair", u"\U0001F600", 0, 1, 1},
      {"lone surrogates", std::u16string{0xD800, u'a', 0xDC00}, 0, 0, 0},
      {"a filler without a mapping", u"a\uffa0", 0, 1, 1},
      {"U+0000 inside", std::u16string(u"a\0b", 3), 0, 0, 0},
  };
  for (const char* charset : {"UTF-8", "windows-1252", "CP932"}) {
    testing::MemoryPlatform platform;
    platform.SetCharset(charset);
    const std::unique_ptr<TextConverter> converter = platform.LocaleConverter();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(charset) + ": " + c.name);
      const Bytes input = Utf16Le(c.text);
      unsigned char out[64];
      size_t length = 0;
      // A value no row expects, so a call that left the count unset would fail even the rows that
      // expect 0.
      size_t replaced = 99;
      ASSERT_TRUE(
          ConvertToCharset(*converter, input.data(), input.size(), out, sizeof out, length, replaced)
              .ok());
      EXPECT_EQ(replaced, std::string(charset) == "UTF-8"          ? c.utf8
                          : std::string(charset) == "windows-1252" ? c.cp1252
                                                                   : c.cp932);
    }
  }
}

TEST(ConvertToCharset, ReadsTextAtAnyAlignment) {
  testing::MemoryPlatform platform;
  // The byte in front puts the text one past the start of the vector's storage, at an odd address,
  // where reading it directly as 16-bit units would be misaligned.
  Bytes shifted = {0};
  const Bytes text = Utf16Le(u"\u00e9t\u00e9");
  shifted.insert(shifted.end(), text.begin(), text.end());
  unsigned char out[16];
  size_t length = 0;
  ASSERT_TRUE(ConvertToCharset(*platform.LocaleConverter(), shifted.data() + 1, 6, out, sizeof out,
                               length)
                  .ok());
  // Two bytes for each accented letter and one for "t": 2 + 1 + 2.
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "\xC3\xA9t\xC3\xA9");
}

TEST(ConvertToCharset, KnowsTheWorstCaseOfEachCharacterSet) {
  const struct {
    const char* charset;
    // The most bytes one UTF-16 unit can need. UTF-8 has 3 rather than 4, since a 4-byte character
    // takes two units, or 2 bytes each; 10 units therefore need at most 30 bytes.
    uint64_t bytesPerUnit;
  } cases[] = {{"UTF-8", 3}, {"windows-1252", 1}, {"CP932", 2}, {"GB18030", 4}};
  for (const auto& c : cases) {
    testing::MemoryPlatform platform;
    platform.SetCharset(c.charset);
    EXPECT_EQ(WorstCaseCharsetSize(*platform.LocaleConverter(), 10), 10 * c.bytesPerUnit)
        << c.charset;
  }
}

}  // namespace
}  // namespace vorlex
