// The word list's one reader, pulled as the library's word stream pulls it
// and pushed through the extraction's converter: the same texts and the same
// failures, at the same positions, however the list is cut into pieces.
#include "text/word_text_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "collecting_destination.h"
#include "console/messages.h"
#include "expect_released.h"
#include "memory_platform.h"
#include "package_writer.h"
#include "text/word_list_converter.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

struct Outcome {
  StageResult result;
  std::string text;  // each text followed by a line break
};

// Each piece in a buffer of its own, so that reading past it is caught.
std::vector<Bytes> Pieces(const Bytes& list, size_t size) {
  std::vector<Bytes> pieces;
  for (size_t at = 0; at < list.size(); at += size) {
    const size_t end = std::min(list.size(), at + size);
    pieces.emplace_back(list.begin() + static_cast<long>(at), list.begin() + static_cast<long>(end));
  }
  return pieces;
}

// As the word stream reads: a text at a time, positions counted as lines.
Outcome Pulled(MemoryPlatform& platform, const Bytes& list, size_t size) {
  const std::vector<Bytes> pieces = Pieces(list, size);
  Outcome outcome;
  {
    const std::unique_ptr<TextConverter> converter = platform.LocaleConverter();
    WordTextReader reader(platform, *converter);
    outcome.result = reader.Open();
    std::vector<unsigned char> text(kMaxTextLength * 2);
    uint64_t position = 0;
    size_t next = 0;
    while (outcome.result.ok()) {
      WordRecord record;
      const WordTextReader::Step step = reader.Next(record);
      if (step == WordTextReader::Step::kFailed) {
        outcome.result = reader.failure();
      } else if (step == WordTextReader::Step::kText) {
        size_t length = 0, replaced = 0;
        if (!reader.Convert(record.text, record.length, text.data(), text.size(), length,
                            replaced, position, record.end)) {
          outcome.result = reader.failure();
          break;
        }
        outcome.text.append(reinterpret_cast<const char*>(text.data()), length);
        outcome.text += '\n';
        position += length + 1;
      } else if (next == pieces.size()) {
        outcome.result = reader.End(position);
        break;
      } else {
        reader.Supply(pieces[next].data(), pieces[next].size());
        ++next;
      }
    }
  }
  ExpectReleased(platform);
  return outcome;
}

// As extraction hands the part on: pieces pushed into the converter, which
// keeps what it converted before a failure.
Outcome Pushed(MemoryPlatform& platform, const Bytes& list, size_t size) {
  CollectingDestination output;
  Outcome outcome;
  {
    const std::unique_ptr<TextConverter> utf8 = platform.LocaleConverter();
    WordListConverter converter(platform, *utf8, output,
                                {.separator = WordListConverter::Separator::kLineBreak,
                                 .keepConverted = true});
    outcome.result = converter.Open();
    for (const Bytes& piece : Pieces(list, size)) {
      if (!outcome.result.ok()) break;
      outcome.result = converter.Write(piece.data(), piece.size());
    }
    if (outcome.result.ok()) outcome.result = converter.Finish();
  }
  ExpectReleased(platform);
  outcome.text = output.text();
  return outcome;
}

Bytes Records(std::initializer_list<std::u16string> texts) {
  Bytes list;
  for (const std::u16string& text : texts) AppendWordRecord(list, text);
  return list;
}

TEST(WordTextReader, PulledOrPushedInPiecesOfAnySizeFailsAlike) {
  const Bytes two = Records({u"ab", u"c\u00e9"});  // 12 bytes each
  struct Case {
    const char* name;
    Bytes list;
    long failedConvert;  // 0: none
    Failure failure;     // kNone: the list is read whole
    uint32_t numbers[2];
    std::string text;  // in windows-1252, converted before any failure
  };
  const Case cases[] = {
      {"whole", two, 0, Failure::kNone, {}, "ab\nc\xE9\n"},
      // After the record that ends the list nothing is read, not even a
      // record too long.
      {"bytes after the end", Concat(two, Concat(RecordHeader(0, 3), RecordHeader(1, 0x100001))),
       0, Failure::kNone, {}, "ab\nc\xE9\n"},
      {"fewer than 8 bytes left", Concat(two, Bytes(7, 0x41)), 0, Failure::kNone, {},
       "ab\nc\xE9\n"},
      {"text cut short", Concat(two, Concat(RecordHeader(2, 3), Bytes(5, 0x41))), 0,
       Failure::kReadWordList, {6, 24}, "ab\nc\xE9\n"},
      {"record too long first", Concat(RecordHeader(0x10000, 0x10011), two), 0,
       Failure::kWordBlockTooLong, {0x10000, 0x10011}, ""},
      {"record too long after texts", Concat(two, RecordHeader(1, 0x100001)), 0,
       Failure::kWordBlockTooLong, {1, 0x100001}, "ab\nc\xE9\n"},
      {"nothing but U+0000", Concat(two, Records({std::u16string(1, u'\0'), u"x"})), 0,
       Failure::kConvertWordList, {6, 34}, "ab\nc\xE9\n"},
      {"conversion refused", Records({u"ab", u"cd", u"ef"}), 2, Failure::kConvertWordList,
       {3, 24}, "ab\n"},
  };
  for (const Case& c : cases) {
    for (const size_t size : {size_t{1}, size_t{2}, size_t{7}, size_t{8}, size_t{9}, size_t{13},
                              size_t{24}, c.list.size() + 1}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << size);
      MemoryPlatform pulling;
      pulling.SetCharset("windows-1252");
      if (c.failedConvert != 0) pulling.Fail({.op = Op::kConvert, .nth = c.failedConvert});
      const Outcome pulled = Pulled(pulling, c.list, size);
      EXPECT_EQ(pulled.result.failure, c.failure) << MessageText(pulled.result.failure);
      if (c.failure != Failure::kNone) {
        EXPECT_EQ(pulled.result.numbers[0], c.numbers[0]);
        EXPECT_EQ(pulled.result.numbers[1], c.numbers[1]);
      }
      EXPECT_EQ(pulled.text, c.text);

      MemoryPlatform pushing;
      pushing.SetCharset("windows-1252");
      if (c.failedConvert != 0) pushing.Fail({.op = Op::kConvert, .nth = c.failedConvert});
      const Outcome pushed = Pushed(pushing, c.list, size);
      EXPECT_EQ(pushed.result.failure, pulled.result.failure);
      EXPECT_EQ(pushed.result.code, pulled.result.code);
      EXPECT_EQ(pushed.result.numbers[0], pulled.result.numbers[0]);
      EXPECT_EQ(pushed.result.numbers[1], pulled.result.numbers[1]);
      EXPECT_EQ(pushed.text, pulled.text);
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
