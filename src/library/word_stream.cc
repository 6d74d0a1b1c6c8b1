#include "library/error_value.h"
#include "library/word_stream_state.h"

namespace vorlex {

WordStream::State::State(Platform& platform, std::unique_ptr<TextConverter> utf8,
                         const OpenedPackage& package, const Observer& observer,
                         uint32_t threads)
    : platform(platform), converter(std::move(utf8)), observer(observer),
      blocks(platform, package, kWordListPart, &call, threads),
      total(package.parts()[kWordListPart].size) {}

Error WordStream::State::Begin() {
  // Room for the longest text at two bytes a unit: a limit of 10 bytes and 3 output bytes a unit
  // would give 5 * 3 + 1 = 16.
  capacity = uint64_t{kMaxTextLength / 2} * converter->MaxBytesPerUnit() + 1;
  const StageResult carried = reader.Open();
  text = HeapBlock(platform, capacity);
  // The reader's result is looked at after the second allocation, but reported first when both
  // fail.
  if (!carried.ok()) return ErrorOf(platform, carried);
  if (!text) {
    return ErrorOf(platform, StageResult::Failed(Failure::kNotEnoughMemory, text.status().code()));
  }
  // Started last, so that a failed allocation has no workers to stop.
  if (StageResult r = blocks.Start(); !r.ok()) return ErrorOf(platform, r);
  call.Progressed(pulled, total);
  return {};
}

bool WordStream::State::Fail(const StageResult& failure) {
  error = ErrorOf(platform, failure);
  done = true;
  return false;
}

bool WordStream::State::Next(std::string_view& word) {
  while (!done) {
    WordRecord record;
    switch (reader.Next(record)) {
      case WordTextReader::Step::kText: {
        size_t length = 0;
        size_t replaced = 0;
        if (!reader.Convert(record.text, record.length, text.get(), capacity, length, replaced,
                            position, record.end)) {
          return Fail(reader.failure());
        }
        // The extra one is the line end in the tool's list: a text of 4 bytes at position 0 puts
        // the next at 5.
        position += length + 1;
        word = std::string_view(reinterpret_cast<const char*>(text.get()), length);
        return true;
      }
      case WordTextReader::Step::kFailed:
        return Fail(reader.failure());
      case WordTextReader::Step::kNeedMore: {
        PartBytes bytes;
        if (StageResult r = blocks.Next(bytes); !r.ok()) return Fail(r);
        // An empty piece marks the end of the part. The reader may still refuse to end there, and
        // then the stream fails instead of finishing.
        if (bytes.size != 0) {
          pulled += bytes.size;
          call.Progressed(pulled, total);
          reader.Supply(bytes.data, bytes.size);
        } else if (StageResult r = reader.End(position); !r.ok()) {
          return Fail(r);
        } else {
          done = true;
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
