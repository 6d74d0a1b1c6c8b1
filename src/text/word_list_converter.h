// The word list's records turned into their texts as the bytes arrive.
#pragma once

#include <cstdint>

#include "output/destination.h"
#include "platform/heap_block.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "failure/text_losses.h"
#include "text/word_text_reader.h"

namespace vorlex {

// A destination that takes the word list and hands each record's text,
// converted to the user's character set, on to output in large batches.
class WordListConverter final : public Destination {
 public:
  // What follows each text: nothing (back to back), "\n" for line tools, or
  // a zero byte for tools that read names as find -print0 writes them, since
  // a text may itself hold a line break. With the zero byte, a U+0000 inside
  // a text (not at its end, where it is dropped) becomes "?", a character
  // lost like those the set lacks, so that no text is ever split.
  enum class Separator { kNone, kLineBreak, kNul };
  struct Form {
    Separator separator = Separator::kNone;
    // On a failure, what was converted before it goes to output first.
    bool keepConverted = false;
    // Unless null, counts the texts and what they lost, or under its
    // strict fails at the first text that lost characters, before writing
    // it, with Failure::kWordCharactersLost.
    TextLosses* losses = nullptr;
  };

  // The buffers come from platform, the texts go through converter.
  WordListConverter(Platform& platform, TextConverter& converter, Destination& output, Form form)
      : platform_(platform), converter_(converter), output_(output), form_(form) {}

  // Gets the buffers, then opens output.
  StageResult Open() override;
  StageResult Write(const unsigned char* data, size_t size) override;
  // Refuses a list that ends inside a text, then flushes and finishes output.
  StageResult Finish() override;

  // Reports failure, after handing on what was converted where the form asks.
  StageResult Fail(const StageResult& failure) override;

 private:
  // Whether the record's text converts joined to its neighbours' exactly as
  // alone: UTF-8 keeps no state, and a character that starts afresh neither
  // composes with nor completes a pair with what precedes it. U+0000 at the
  // end is dropped from a text alone, so such a text is not joined.
  bool Joinable(const WordRecord& record) const;
  // Converts one record's text alone; lost is how many of its characters
  // are lost already (U+0000 made "?").
  StageResult Convert(const WordRecord& record, size_t lost);
  // With the zero byte as separator: a text with U+0000 inside is copied to
  // scratch_ with "?" in their place; returns how many.
  size_t ReplaceInnerNuls(WordRecord& record);
  // Counts a text that lost characters, or fails under strict, after what
  // was joined before it; end is where it ends in the list.
  StageResult Lost(size_t characters, uint64_t end);
  // Hands the count of texts to the form's losses: kept here meanwhile, as
  // a count through a pointer would be written back for every text.
  void TellTexts();
  // The room record's text takes among the joined texts, its separator's
  // included.
  static size_t JoinedSize(const WordRecord& record) { return (record.length & ~size_t{1}) + 2; }
  // Adds record's text to the joined texts, which have room for it: nothing
  // is returned, as this runs once a text, on the hot path.
  void Join(const WordRecord& record);
  StageResult ConvertJoined();
  // Converts bytes of UTF-16LE into the batch with reserve bytes to spare
  // after them; a failure names end, where the text ends in the list.
  // lost is added to what the conversion replaced and counted as one text's.
  StageResult ConvertToBatch(const unsigned char* wide, size_t bytes, uint64_t end,
                             uint64_t reserve, size_t lost = 0);
  StageResult Flush();
  uint64_t position() const { return flushed_ + pending_; }
  bool separated() const { return form_.separator != Separator::kNone; }
  unsigned char separatorByte() const { return form_.separator == Separator::kNul ? 0 : '\n'; }

  Platform& platform_;
  TextConverter& converter_;
  Destination& output_;
  Form form_;
  // Released in reverse: a text with U+0000 made "?", the joined texts, the
  // batch, then the reader's carry buffer.
  WordTextReader reader_{platform_, converter_};
  HeapBlock batch_;
  HeapBlock joined_;
  HeapBlock scratch_;  // only with the zero byte as separator
  // UTF-8 texts are joined and converted together: one call for many short
  // words, and the SIMD encoder runs over long text.
  bool joins_ = false;
  size_t joinedBytes_ = 0;
  uint64_t firstJoinedEnd_ = 0;  // for the report of a failed conversion
  uint64_t batchSize_ = 0;
  uint32_t maxBytesPerUnit_ = 1;  // the set's, asked once
  uint64_t flushed_ = 0;
  uint64_t pending_ = 0;
  uint64_t texts_ = 0;
};

}  // namespace vorlex
