/*
 * Cuts the list into records without copying where it can: Next reads the header, then asks Gather
 * for header and text together, and only a record that crosses pieces goes through the carry
 * buffer.
 */
#include "text/word_records.h"

#include <algorithm>
#include <cstring>

#include "base/little_endian.h"

namespace vorlex {

void WordRecordReader::Supply(const unsigned char* data, size_t size) {
  piece_ = data;
  size_ = size;
  used_ = 0;
}

// Makes the record's first count bytes available at one place: in the piece
// when they lie there whole, else collected in the carry buffer.
bool WordRecordReader::Gather(size_t count, const unsigned char*& at) {
  if (carried_ == 0 && size_ - used_ >= count) {
    at = piece_ + used_;
    return true;
  }
  // A retry finds the earlier bytes here and adds only the shortfall: with length 20 and 15 bytes
  // left, 15 are kept, and the next piece gives the other 13.
  if (carried_ < count) {
    const size_t take = std::min(count - carried_, size_ - used_);
    std::memcpy(carry_ + carried_, piece_ + used_, take);
    carried_ += take;
    used_ += take;
    if (carried_ < count) return false;
  }
  at = carry_;
  return true;
}

WordRecordReader::Step WordRecordReader::Next(WordRecord& record) {
  if (ended_) return Step::kEnd;
  const unsigned char* at = nullptr;
  if (!Gather(kRecordHeaderSize, at)) return Step::kNeedMore;
  record.factors[0] = LoadLe32(at);
  record.factors[1] = LoadLe32(at + 4);
  const uint32_t length = record.factors[0] * record.factors[1];
  if (length == 0 || length > kMaxTextLength) {
    ended_ = true;
    carried_ = 0;
    return length == 0 ? Step::kEnd : Step::kTooLong;
  }
  if (!Gather(kRecordHeaderSize + length, at)) return Step::kNeedMore;
  record.text = at + kRecordHeaderSize;
  record.length = length;
  // Past the text the carry buffer holds only leftovers, yet reading them stays within bounds.
  record.readable = carried_ == 0 ? size_ - used_ - kRecordHeaderSize
                                  : kRecordCarrySize - kRecordHeaderSize;
  record.start = offset_;
  record.end = offset_ + kRecordHeaderSize + length;
  if (carried_ == 0) {
    used_ += kRecordHeaderSize + length;
  } else {
    // The bytes stay in place, so record.text holds until a later Gather writes over them.
    carried_ = 0;
  }
  offset_ = record.end;
  return Step::kRecord;
}

}  // namespace vorlex
