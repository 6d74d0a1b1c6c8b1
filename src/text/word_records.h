// The word list's records, found in its bytes however they are cut up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlex {

// A record is an 8-byte header of two u32 factors whose product is the
// text's length in bytes, then the UTF-16LE text. A length of 0, or fewer
// than 8 bytes left, ends the list.
inline constexpr uint32_t kRecordHeaderSize = 8;
inline constexpr uint32_t kMaxTextLength = 0x100000;
// Room for the longest record that can cross from one piece to the next.
inline constexpr uint32_t kRecordCarrySize = kRecordHeaderSize + kMaxTextLength;

struct WordRecord {
  const unsigned char* text = nullptr;
  uint32_t length = 0;
  size_t readable = 0;       // bytes from text on that may be read: length or more
  uint32_t factors[2] = {};  // as stored, for the report of a record too long
  uint64_t start = 0;        // offsets in the list
  uint64_t end = 0;
};

class WordRecordReader {
 public:
  enum class Step {
    kRecord,    // record holds the next record, valid until the next call
    kNeedMore,  // every byte supplied is used: supply the next piece
    kEnd,       // a record of length 0 ended the list
    kTooLong,   // record.factors give a length above kMaxTextLength
  };

  // carry holds kRecordCarrySize bytes, for records that cross pieces.
  explicit WordRecordReader(unsigned char* carry) : carry_(carry) {}

  // The list's next bytes, once Next has asked for them; they must stay
  // valid until Next asks again.
  void Supply(const unsigned char* data, size_t size);
  Step Next(WordRecord& record);

  // At the end of the list: whether a record's header was complete but its
  // text was cut short.
  bool EndsInsideText() const { return carried_ >= kRecordHeaderSize; }
  // Where the record not yet complete starts.
  uint64_t offset() const { return offset_; }

 private:
  bool Gather(size_t count, const unsigned char*& at);

  unsigned char* carry_;
  size_t carried_ = 0;
  const unsigned char* piece_ = nullptr;
  size_t size_ = 0;
  size_t used_ = 0;
  uint64_t offset_ = 0;
  bool ended_ = false;
};

}  // namespace vorlex
