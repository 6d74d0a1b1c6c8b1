// The word-list converter on its own: records found however the list is cut
// into pieces, texts converted in both forms, and every way a list can be
// refused, with the positions its message shows.
#include "text/word_list_converter.h"

#include <gtest/gtest.h>

#include "collecting_destination.h"
#include "console/messages.h"
#include "expect_released.h"
#include "memory_platform.h"
#include "package_writer.h"
#include "text/convert_wide.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

struct Outcome {
  StageResult result;
  std::string text;
};

// Converts list, handed over in pieces of the given sizes (the rest in one).
Outcome Convert(MemoryPlatform& platform, const Bytes& list, WordListConverter::Form form,
                const std::vector<size_t>& pieces = {}) {
  CollectingDestination output;
  StageResult result;
  {
    const std::unique_ptr<TextConverter> texts = platform.LocaleConverter();
    WordListConverter converter(platform, *texts, output, form);
    result = converter.Open();
    size_t at = 0;
    for (size_t i = 0; result.ok() && at < list.size(); ++i) {
      const size_t size = i < pieces.size() ? std::min(pieces[i], list.size() - at)
                                            : list.size() - at;
      // Each piece in a buffer of its own, so that reading past it is caught.
      const Bytes piece(list.begin() + static_cast<long>(at), list.begin() + static_cast<long>(at + size));
      result = converter.Write(piece.data(), piece.size());
      at += size;
    }
    if (result.ok()) result = converter.Finish();
  }
  EXPECT_EQ(result.ok(), output.finished);
  ExpectReleased(platform);
  return {result, output.text()};
}

Bytes Records(std::initializer_list<std::u16string> texts) {
  Bytes list;
  for (const std::u16string& text : texts) AppendWordRecord(list, text);
  return list;
}

TEST(WordListConverter, FindsRecordsWhereverThePiecesEnd) {
  const Bytes list = Records({u"abeille", u"bee", u"\u00e9cole", u"\u65e5\u672c", u"x"});
  for (const char* charset : {"UTF-8", "windows-1252"}) {
    MemoryPlatform platform;
    platform.SetCharset(charset);
    const std::string whole = Convert(platform, list, {}).text;
    ASSERT_EQ(whole, std::string(charset) == "UTF-8"
                         ? "abeillebee\xC3\xA9" "cole\xE6\x97\xA5\xE6\x9C\xACx"
                         : "abeillebee\xE9" "cole??x");
    const WordListConverter::Form lineForm = {
        .separator = WordListConverter::Separator::kLineBreak};
    const std::string lines = Convert(platform, list, lineForm).text;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 5);
    for (size_t cut = 1; cut < list.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << charset << ", cut at " << cut);
      EXPECT_EQ(Convert(platform, list, {}, {cut}).text, whole);
      EXPECT_EQ(Convert(platform, list, lineForm, {cut}).text, lines);
    }
    SCOPED_TRACE("a byte at a time");
    EXPECT_EQ(Convert(platform, list, {}, std::vector<size_t>(list.size(), 1)).text, whole);
  }
}

// UTF-8 texts go the joined way, except one that starts with a mark; in
// windows-1251 each text is converted alone. A text that holds a line break
// stays whole, ended by the separator like any other.
TEST(WordListConverter, EndsEachTextWithTheSeparatorAsked) {
  using Separator = WordListConverter::Separator;
  const Bytes list =
      Records({u"un", u"deux\ntrois", u"\u0441\u043b\u043e\u0432\u043e", u"\u0301x", u"y"});
  const std::string utf8[] = {"un", "deux\ntrois", "\xD1\x81\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE",
                              "\xCC\x81x", "y"};
  const std::string cp1251[] = {"un", "deux\ntrois", "\xF1\xEB\xEE\xE2\xEE", "?x", "y"};
  auto ended = [](const std::string (&texts)[5], char separator) {
    std::string all;
    for (const std::string& text : texts) all += text + separator;
    return all;
  };
  const struct {
    const char* charset;
    Separator separator;
    std::string expected;
  } cases[] = {
      {"UTF-8", Separator::kNul, ended(utf8, '\0')},
      {"UTF-8", Separator::kLineBreak, ended(utf8, '\n')},
      {"windows-1251", Separator::kNul, ended(cp1251, '\0')},
      {"windows-1251", Separator::kLineBreak, ended(cp1251, '\n')},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    platform.SetCharset(c.charset);
    for (size_t cut = 0; cut < list.size(); ++cut) {
      SCOPED_TRACE(::testing::Message() << c.charset << ", separator "
                                        << static_cast<int>(c.separator) << ", cut at " << cut);
      const Outcome outcome =
          Convert(platform, list, {.separator = c.separator}, {cut == 0 ? list.size() : cut});
      EXPECT_TRUE(outcome.result.ok());
      EXPECT_EQ(outcome.text, c.expected);
    }
  }

  // Enough texts that the joined ones are converted in several goes, each
  // ending in a separator of its own.
  Bytes many;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string word = "w" + std::to_string(i);
    AppendWordRecord(many, std::u16string(word.begin(), word.end()));
    expected += word + '\0';
  }
  MemoryPlatform platform;
  EXPECT_EQ(Convert(platform, many, {.separator = Separator::kNul}).text, expected);
}

TEST(WordListConverter, EndsOrRefusesTheListAsItsBytesSay) {
  const Bytes two = Records({u"ab", u"cd"});  // 12 bytes each
  auto with = [&](Bytes tail) {
    Bytes list = two;
    list.insert(list.end(), tail.begin(), tail.end());
    return list;
  };
  struct Case {
    const char* name;
    Bytes list;
    const char* message;  // null: success
    std::vector<uint32_t> numbers;
    std::string text;  // what output holds, converted texts kept on failure
  };
  const Case cases[] = {
      {"empty list", {}, nullptr, {}, ""},
      {"length 0 ends the list", with(Concat(RecordHeader(0, 7), Bytes(40, 0xEE))), nullptr, {}, "abcd"},
      {"factor 0 ends it too", with(Concat(RecordHeader(5, 0), Bytes(3, 0x41))), nullptr, {}, "abcd"},
      {"fewer than 8 bytes left", with(Bytes(7, 0x41)), nullptr, {}, "abcd"},
      {"text cut short", with(Concat(RecordHeader(1, 6), Bytes(4, 0x41))),
       MessageText(Failure::kReadWordList), {4, 24}, "abcd"},
      {"longest text passes the limit", with(RecordHeader(1, 0x100001)),
       MessageText(Failure::kWordBlockTooLong), {1, 0x100001}, "abcd"},
      {"factors multiply past 32 bits", with(RecordHeader(0x10000, 0x10011)),
       MessageText(Failure::kWordBlockTooLong), {0x10000, 0x10011}, "abcd"},
      {"odd length: the last byte is not converted", Concat(RecordHeader(1, 5), {'a', 0, 'b', 0, 'c'}),
       nullptr, {}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    const Outcome outcome = Convert(platform, c.list, {.keepConverted = true}, {5});
    if (c.message == nullptr) {
      EXPECT_TRUE(outcome.result.ok());
    } else {
      EXPECT_STREQ(MessageText(outcome.result.failure), c.message);
      EXPECT_EQ(std::vector<uint32_t>(outcome.result.numbers, outcome.result.numbers + 2),
                c.numbers);
      EXPECT_EQ(outcome.result.code, 0u);  // no system call failed
    }
    EXPECT_EQ(outcome.text, c.text);
  }
}

// UTF-8 texts are converted joined; a failed joined conversion is reported
// as its first text's would be alone.
TEST(WordListConverter, ReportsAFailedConversionWithItsPositions) {
  struct Case {
    const char* name;
    const char* charset;
    Bytes list;
    long failedCall;
    uint32_t numbers[2];
    const char* kept;
  };
  const Case cases[] = {
      {"alone, the third", "windows-1252", Records({u"ab", u"cd", u"ef", u"gh"}), 3, {4, 36}, "abcd"},
      {"joined", "UTF-8", Records({u"ab", u"cd", u"ef", u"gh"}), 1, {0, 12}, ""},
      // The mark cannot join: the two texts before it are converted first.
      {"alone after joined ones", "UTF-8", Records({u"ab", u"cd", u"\u0301x", u"gh"}), 2, {4, 36},
       "abcd"},
  };
  for (const Case& c : cases) {
    for (bool keep : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (keep ? ", kept" : ""));
      MemoryPlatform platform;
      platform.SetCharset(c.charset);
      platform.Fail({.op = Op::kConvert, .nth = c.failedCall});
      const Outcome outcome = Convert(platform, c.list, {.keepConverted = keep});
      EXPECT_STREQ(MessageText(outcome.result.failure), MessageText(Failure::kConvertWordList));
      EXPECT_EQ(outcome.result.numbers[0], c.numbers[0]);
      EXPECT_EQ(outcome.result.numbers[1], c.numbers[1]);
      EXPECT_EQ(outcome.result.code, MemoryPlatform::InjectedError(Op::kConvert));
      EXPECT_EQ(outcome.text, keep ? c.kept : "");
    }
  }
}

// Many texts of every length that start with a letter, from pieces of the
// most common kinds, so that joined texts fill the buffer many times over
// and texts lie at every distance from a piece's end.
std::vector<std::u16string> ManyTexts() {
  const std::u16string kinds[] = {u"a",      u"Z",      u"\u00e9",     u"\u043a",      u"\u03b1",
                                  u"\u304b", u"\u65e5", u"\uac00", u"\U0001F600", u"e\u0301"};
  std::vector<std::u16string> texts;
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 8) % range;
  };
  for (int i = 0; i < 3000; ++i) {
    std::u16string text = kinds[next(8)];
    for (uint32_t units = 1 + next(70); text.size() < units;) text += kinds[next(std::size(kinds))];
    texts.push_back(text);
  }
  return texts;
}

// Joined, texts keep the bytes each has alone: no mark composes with the text
// before it, a lead surrogate at a text's end is not paired with a trail at
// the next one's start, and a text's trailing U+0000 is dropped.
TEST(WordListConverter, JoinedTextsConvertAsEachAlone) {
  struct Case {
    const char* name;
    std::vector<std::u16string> texts;
    bool oneConversion = false;  // all texts joined
  };
  const Case cases[] = {
      {"plain words", {u"abeille", u"\u00e9cole", u"\u043a\u043e\u0442", u"\u65e5\u672c"}, true},
      {"a mark after a base", {u"e", u"\u0301", u"a\u0301", u"o"}},
      {"a pair cut between texts", {u"x\xD83D", u"\xDE00y", u"\xD83D\xDE00"}},
      {"U+0000 at the end", {u"ab", std::u16string(u"c\0", 2), std::u16string(u"d\0\0", 3), u"e"}},
      {"marks after Greek and kana", {u"\u03b1", u"\u0301\u03b2", u"\u304b", u"\u3099"}},
      {"many texts", ManyTexts()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.SetCharset("UTF-8");
    Bytes list;
    std::string alone;
    for (const std::u16string& text : c.texts) {
      AppendWordRecord(list, text);
      const Bytes units = Utf16Le(text);
      std::string out(3 * text.size(), '\0');
      size_t length = 0;
      ASSERT_TRUE(ConvertToCharset(*platform.LocaleConverter(), units.data(), units.size(),
                                    reinterpret_cast<unsigned char*>(out.data()), out.size(), length)
                      .ok());
      alone += out.substr(0, length) + "\n";
    }
    std::string backToBack = alone;
    std::erase(backToBack, '\n');
    for (size_t piece : {list.size(), size_t{4099}, size_t{333}}) {
      SCOPED_TRACE(::testing::Message() << "pieces of " << piece);
      const std::vector<size_t> pieces(list.size() / piece + 1, piece);
      EXPECT_EQ(Convert(platform, list, {.separator = WordListConverter::Separator::kLineBreak},
                        pieces).text,
                alone);
      const long callsBefore = platform.CallCount();
      EXPECT_EQ(Convert(platform, list, {}, pieces).text, backToBack);
      if (c.oneConversion) {
        // Besides the buffers' allocations.
        const std::vector<Op>& log = platform.CallLog();
        EXPECT_EQ(std::count(log.begin() + callsBefore, log.end(), Op::kConvert), 1);
      }
    }
  }
}

}  // namespace
}  // namespace vorlex::testing

namespace vorlex::testing {
namespace {

// What the texts lost, counted; under strict the first text that would lose
// a character fails, with the texts before it kept. A close letter and "?"
// count alike; a mark that composes, and a lone surrogate, do not; a pair
// is one character. With the zero byte as separator, U+0000 inside a text
// is lost to "?" (at its end it is dropped), so that no text is split.
TEST(WordListConverter, CountsTheTextsThatLoseCharacters) {
  using Separator = WordListConverter::Separator;
  struct Case {
    const char* name;
    const char* charset;
    Separator separator;
    std::vector<std::u16string> texts;
    std::string text;
    uint64_t wordsLost;
    uint64_t characters;
    std::string keptUnderStrict;
    uint32_t numbersUnderStrict[2];
  };
  const std::u16string nulInside(u"a\0b", 3);
  const Case cases[] = {
      {"windows-1252", "windows-1252", Separator::kLineBreak,
       {u"\u00e9", u"e\u0301", u"x\xD800", u"\u0100", u"\u65e5\U0001F600"},
       "\xE9\n\xE9\nx?\nA\n??\n", 2, 3, "\xE9\n\xE9\nx?\n", {7, 44}},
      {"UTF-8 holds all", "UTF-8", Separator::kLineBreak,
       {u"\u00e9", u"x\xD800", u"\u0100", nulInside},
       "\xC3\xA9\nx\xEF\xBF\xBD\n\xC4\x80\n" + std::string("a\0b\n", 4), 0, 0, "", {}},
      {"U+0000 inside, joined around", "UTF-8", Separator::kNul,
       {u"e", nulInside, std::u16string(u"\0c", 2), std::u16string(u"d\0", 2), u"f"},
       std::string("e\0a?b\0?c\0d\0f\0", 13), 2, 2, std::string("e\0", 2), {2, 24}},
      {"U+0000 and a letter the set lacks", "windows-1251", Separator::kNul,
       {u"\u0416", std::u16string(u"\u0416\0\u00e9\0\0", 5)},
       std::string("\xC6\0\xC6?e\0", 6), 1, 2, std::string("\xC6\0", 2), {2, 28}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes list;
    for (const std::u16string& text : c.texts) AppendWordRecord(list, text);
    MemoryPlatform platform;
    platform.SetCharset(c.charset);
    TextLosses losses;
    Outcome outcome = Convert(platform, list, {.separator = c.separator, .losses = &losses});
    EXPECT_TRUE(outcome.result.ok());
    EXPECT_EQ(outcome.text, c.text);
    EXPECT_EQ(losses.words, c.texts.size());
    EXPECT_EQ(losses.wordsLost, c.wordsLost);
    EXPECT_EQ(losses.wordCharacters, c.characters);
    EXPECT_EQ(losses.xmlCharacters, 0u);

    TextLosses strict{.strict = true};
    outcome = Convert(platform, list,
                      {.separator = c.separator, .keepConverted = true, .losses = &strict});
    if (c.wordsLost == 0) {
      EXPECT_TRUE(outcome.result.ok());
      EXPECT_EQ(outcome.text, c.text);
      continue;
    }
    EXPECT_EQ(outcome.result.failure, Failure::kWordCharactersLost);
    EXPECT_EQ(outcome.result.numbers[0], c.numbersUnderStrict[0]);
    EXPECT_EQ(outcome.result.numbers[1], c.numbersUnderStrict[1]);
    EXPECT_EQ(outcome.text, c.keptUnderStrict);
    EXPECT_EQ(strict.wordsLost, 0u);
  }
}

}  // namespace
}  // namespace vorlex::testing
