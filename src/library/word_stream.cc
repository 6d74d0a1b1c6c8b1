#include "library/error_value.h"
#include "library/word_stream_state.h"
#include "text/convert_wide.h"

namespace vorlex {

WordStream::State::State(Platform& platform, std::unique_ptr<TextConverter> utf8,
                         const OpenedPackage& package)
    : platform(platform),
      converter(std::move(utf8)),
      blocks(platform, package, 1u << kWordListPart) {}

Error WordStream::State::Begin() {
  capacity = uint64_t{kMaxTextLength / 2} * converter->MaxBytesPerUnit() + 1;
  carry = HeapBlock(platform, kRecordCarrySize);
  text = HeapBlock(platform, capacity);
  for (const HeapBlock* buffer : {&carry, &text}) {
    if (!*buffer) {
      return ErrorOf(platform, StageResult::Failed(Failure::kNotEnoughMemory, buffer->status().code()));
    }
  }
  reader = WordRecordReader(carry.get());
  StageResult result = blocks.BeginPart(kWordListPart);
  if (result.ok()) result = blocks.Start();
  return ErrorOf(platform, result);
}

bool WordStream::State::Fail(const StageResult& failure) {
  error = ErrorOf(platform, failure);
  done = true;
  return false;
}

bool WordStream::State::Next(std::string_view& word) {
  while (!done) {
    WordRecord record;
    // After the record that ends the list the rest of the part is still
    // read, as the tool reads it: a damaged block there is reported.
    const WordRecordReader::Step step =
        ended || !supplied ? WordRecordReader::Step::kNeedMore : reader.Next(record);
    switch (step) {
      case WordRecordReader::Step::kRecord: {
        size_t length = 0;
        const Status converted = ConvertToCharset(*converter, record.text, record.length,
                                                  text.get(), capacity, length);
        if (!converted.ok()) {
          return Fail(StageResult::Failed(Failure::kConvertWordList, converted.code(),
                                          static_cast<uint32_t>(position),
                                          static_cast<uint32_t>(record.end)));
        }
        position += length + 1;
        word = std::string_view(reinterpret_cast<const char*>(text.get()), length);
        return true;
      }
      case WordRecordReader::Step::kEnd:
        ended = true;
        break;
      case WordRecordReader::Step::kTooLong:
        return Fail(StageResult::Failed(Failure::kWordBlockTooLong, 0, record.factors[0],
                                        record.factors[1]));
      case WordRecordReader::Step::kNeedMore: {
        PartBytes bytes;
        if (StageResult r = blocks.Next(bytes); !r.ok()) return Fail(r);
        if (bytes.size == 0) {
          if (!ended && reader.EndsInsideText()) {
            return Fail(StageResult::Failed(Failure::kReadWordList, 0,
                                            static_cast<uint32_t>(position),
                                            static_cast<uint32_t>(reader.offset())));
          }
          done = true;
        } else if (!ended) {
          reader.Supply(bytes.data, bytes.size);
          supplied = true;
        }
        break;
      }
    }
  }
  return false;
}

WordStream::WordStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
WordStream::~WordStream() = default;

bool WordStream::Next(std::string_view& word) { return state_->Next(word); }

const Error& WordStream::error() const { return state_->error; }

}  // namespace vorlex
