// The word list's texts, read from its bytes however they are cut up and
// converted to the user's character set: the one place that says how a
// list is refused, and where.
#pragma once

#include <cstddef>
#include <cstdint>

#include "failure/stage_result.h"
#include "failure/text_losses.h"
#include "platform/heap_block.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "text/convert_wide.h"
#include "text/word_records.h"

namespace vorlex {

// Used alike by what the bytes are pushed into (WordListConverter) and by
// what pulls them (the library's word stream). Positions in its failures
// are given by the caller: where the text would start in its output.
class WordTextReader {
 public:
  enum class Step {
    kText,      // record holds the next text, valid until the next call
    kNeedMore,  // supply the part's next bytes, or call End when there are none
    kFailed,    // failure() says why the list is refused
  };

  // Its buffer comes from platform; the texts are converted by converter.
  WordTextReader(Platform& platform, TextConverter& converter)
      : platform_(platform), converter_(converter) {}

  // Gets the buffer for records that cross pieces; fails for want of memory.
  StageResult Open();
  // The part's next bytes, once Next asked for them; they must stay valid
  // until it asks again. After the record that ends the list they are not
  // read: the rest of the part is still read through, so that a damaged
  // block there is reported.
  void Supply(const unsigned char* data, size_t size) {
    if (!ended_) reader_.Supply(data, size);
  }
  // Inline, and the failure kept here rather than handed out: this runs
  // once a text, on the hot path.
  Step Next(WordRecord& record) {
    const WordRecordReader::Step step = reader_.Next(record);
    if (step == WordRecordReader::Step::kRecord) return Step::kText;
    if (step == WordRecordReader::Step::kNeedMore) return Step::kNeedMore;
    if (step == WordRecordReader::Step::kEnd) {
      ended_ = true;
      return Step::kNeedMore;
    }
    failure_ = StageResult::Failed(Failure::kWordBlockTooLong, 0, record.factors[0],
                                   record.factors[1]);
    return Step::kFailed;
  }
  // After Next gave kFailed, or Convert false.
  const StageResult& failure() const { return failure_; }
  // Once the part has no more bytes: refuses a list that ends inside a text.
  StageResult End(uint64_t position) const;

  // Converts bytes of UTF-16LE text, one record's or several joined that
  // convert as each alone, into out (capacity bytes); length is what was
  // written, replaced the characters the set lacked. When it cannot be
  // converted, returns false and failure() names position, where the text
  // would start in the output, and end, where the (first) text ends in the
  // list. Inline, and a bool, as it runs once a text.
  bool Convert(const unsigned char* wide, size_t bytes, unsigned char* out, size_t capacity,
               size_t& length, size_t& replaced, uint64_t position, uint64_t end) {
    const Status converted =
        ConvertToCharset(converter_, wide, bytes, out, capacity, length, replaced);
    if (converted.ok()) return true;
    failure_ = ConvertFailed(converted, position, end);
    return false;
  }
  // A text that lost characters: counted in losses, or under its strict the
  // failure; nothing when losses is null.
  static StageResult Lost(TextLosses* losses, size_t characters, uint64_t position, uint64_t end);

 private:
  static StageResult ConvertFailed(const Status& status, uint64_t position, uint64_t end);

  Platform& platform_;
  TextConverter& converter_;
  HeapBlock carry_;
  WordRecordReader reader_{nullptr};
  bool ended_ = false;  // a record of length 0 ended the list
  StageResult failure_;
};

}  // namespace vorlex
