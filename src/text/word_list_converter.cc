#include "text/word_list_converter.h"

#include <cstring>

#include "base/little_endian.h"
#include "base/starts_afresh.h"

namespace vorlex {
namespace {

// Converted texts are handed on once this much has collected, while the
// processor's cache still holds them; the buffer has room for the longest
// text besides.
constexpr uint64_t kBatchSize = 64 * 1024;
// UTF-16 collected before a joined conversion; small, since text in which a
// character may compose takes the converter's slower general way whole.
constexpr size_t kJoinSize = 8 * 1024;
// Nearly all texts are this short.
constexpr size_t kShortText = 96;

}  // namespace

StageResult WordListConverter::Open() {
  maxBytesPerUnit_ = converter_.MaxBytesPerUnit();
  const uint64_t largestText = uint64_t{kMaxTextLength / 2} * maxBytesPerUnit_ + 1;
  batchSize_ = kBatchSize + largestText;
  const StageResult carried = reader_.Open();
  batch_ = HeapBlock(platform_, batchSize_);
  joined_ = HeapBlock(platform_, kJoinSize + kShortText);
  if (form_.separator == Separator::kNul) scratch_ = HeapBlock(platform_, kMaxTextLength);
  if (!carried.ok()) return carried;
  for (const HeapBlock* buffer : {&batch_, &joined_}) {
    if (!*buffer) return StageResult::Failed(Failure::kNotEnoughMemory, buffer->status().code());
  }
  if (form_.separator == Separator::kNul && !scratch_) {
    return StageResult::Failed(Failure::kNotEnoughMemory, scratch_.status().code());
  }
  joins_ = converter_.ConvertsToUtf8();
  return output_.Open();
}

StageResult WordListConverter::Write(const unsigned char* data, size_t size) {
  reader_.Supply(data, size);
  for (;;) {
    WordRecord record;
    switch (reader_.Next(record)) {
      case WordTextReader::Step::kNeedMore:
        return StageResult::Success();
      case WordTextReader::Step::kFailed:
        return Fail(reader_.failure());
      case WordTextReader::Step::kText: {
        ++texts_;
        const size_t lost = form_.separator == Separator::kNul ? ReplaceInnerNuls(record) : 0;
        // UTF-8 holds every character: what is joined loses none in converting.
        if (Joinable(record)) {
          if (lost != 0) {
            if (StageResult r = Lost(lost, record.end); !r.ok()) return r;
          }
          if (kJoinSize - joinedBytes_ < JoinedSize(record)) {
            if (StageResult r = ConvertJoined(); !r.ok()) return r;
          }
          Join(record);
        } else if (StageResult r = Convert(record, lost); !r.ok()) {
          return r;
        }
        break;
      }
    }
  }
}

size_t WordListConverter::ReplaceInnerNuls(WordRecord& record) {
  size_t units = record.length / 2;
  // U+0000 at the end is dropped, as it always is.
  while (units > 0 && LoadLe16(record.text + 2 * (units - 1)) == 0) --units;
  size_t nuls = 0;
  for (size_t i = 0; i < units; ++i) nuls += LoadLe16(record.text + 2 * i) == 0 ? 1 : 0;
  if (nuls == 0) return 0;
  unsigned char* copy = scratch_.get();
  std::memcpy(copy, record.text, record.length);
  for (size_t i = 0; i < units; ++i) {
    if (LoadLe16(copy + 2 * i) == 0) copy[2 * i] = '?';
  }
  record.text = copy;
  record.readable = record.length;
  return nuls;
}

StageResult WordListConverter::Convert(const WordRecord& record, size_t lost) {
  if (StageResult r = ConvertJoined(); !r.ok()) return r;
  const uint64_t separator = separated() ? 1 : 0;
  if (StageResult r = ConvertToBatch(record.text, record.length, record.end, separator, lost);
      !r.ok()) {
    return r;
  }
  if (separated()) batch_.get()[pending_++] = separatorByte();
  return StageResult::Success();
}

StageResult WordListConverter::Lost(size_t characters, uint64_t end) {
  if (form_.losses == nullptr) return StageResult::Success();
  if (form_.losses->strict) {
    // The failure names where the text would have been written.
    if (StageResult r = ConvertJoined(); !r.ok()) return r;
  }
  if (StageResult r = WordTextReader::Lost(form_.losses, characters, position(), end); !r.ok()) {
    return Fail(r);
  }
  return StageResult::Success();
}

bool WordListConverter::Joinable(const WordRecord& record) const {
  const size_t units = record.length / 2;
  if (!joins_ || units == 0 || 2 * (units + 1) > kJoinSize) return false;
  return StartsAfresh(LoadLe16(record.text)) && LoadLe16(record.text + 2 * (units - 1)) != 0;
}

void WordListConverter::Join(const WordRecord& record) {
  const size_t bytes = record.length & ~size_t{1};
  if (joinedBytes_ == 0) firstJoinedEnd_ = record.end;
  unsigned char* at = joined_.get() + joinedBytes_;
  // Short texts, nearly all, are copied as a block of fixed size where the
  // bytes after them may be read: a copy of any length, or a loop whose
  // count varies, is slower than a few more bytes. The buffer has room for
  // the excess.
  if (bytes <= kShortText && record.readable >= kShortText) {
    std::memcpy(at, record.text, kShortText);
  } else {
    std::memcpy(at, record.text, bytes);
  }
  joinedBytes_ += bytes;
  if (separated()) {
    at[bytes] = separatorByte();
    at[bytes + 1] = 0;
    joinedBytes_ += 2;
  }
}

// A failure is reported as the first of the joined texts' alone would be.
StageResult WordListConverter::ConvertJoined() {
  if (joinedBytes_ == 0) return StageResult::Success();
  const size_t bytes = joinedBytes_;
  joinedBytes_ = 0;
  // The conversion drops trailing zero bytes, so the last text's U+0000
  // separator is put back; no joined text ends in U+0000 of its own.
  const bool nul = form_.separator == Separator::kNul;
  if (StageResult r = ConvertToBatch(joined_.get(), bytes, firstJoinedEnd_, nul ? 1 : 0); !r.ok()) {
    return r;
  }
  if (nul) batch_.get()[pending_++] = 0;
  return StageResult::Success();
}

StageResult WordListConverter::ConvertToBatch(const unsigned char* wide, size_t bytes,
                                              uint64_t end, uint64_t reserve, size_t lost) {
  const uint64_t capacity = uint64_t{bytes / 2} * maxBytesPerUnit_ + reserve;
  if (pending_ >= kBatchSize || batchSize_ - pending_ < capacity) {
    if (StageResult r = Flush(); !r.ok()) return r;
  }
  size_t length = 0;
  size_t replaced = 0;
  // All the room left, not only the text's worst case: with bytes to spare
  // at the end, the SIMD encoder need not stop short of it.
  if (!reader_.Convert(wide, bytes, batch_.get() + pending_, batchSize_ - pending_ - reserve,
                       length, replaced, position(), end)) {
    return Fail(reader_.failure());
  }
  // A text that lost characters is not written under strict.
  if (lost + replaced != 0) {
    if (StageResult r = Lost(lost + replaced, end); !r.ok()) return r;
  }
  pending_ += length;
  return StageResult::Success();
}

StageResult WordListConverter::Flush() {
  if (pending_ == 0) return StageResult::Success();
  if (StageResult r = output_.Write(batch_.get(), pending_); !r.ok()) return r;
  flushed_ += pending_;
  pending_ = 0;
  return StageResult::Success();
}

void WordListConverter::TellTexts() {
  if (form_.losses != nullptr) form_.losses->words = texts_;
}

StageResult WordListConverter::Fail(const StageResult& failure) {
  TellTexts();
  // Texts joined before the failure come before it.
  if (StageResult r = ConvertJoined(); !r.ok()) return r;
  if (form_.keepConverted) {
    if (StageResult r = Flush(); !r.ok()) return r;
  }
  return failure;
}

StageResult WordListConverter::Finish() {
  TellTexts();
  if (StageResult r = ConvertJoined(); !r.ok()) return r;
  if (StageResult r = reader_.End(position()); !r.ok()) return Fail(r);
  if (StageResult r = Flush(); !r.ok()) return r;
  return output_.Finish();
}

}  // namespace vorlex
