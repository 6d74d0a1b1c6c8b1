/*
 * Prepares the record reader and builds the failures for a list cut short inside a text, a failed
 * conversion or, under strict, lost characters.
 */
#include "text/word_text_reader.h"


namespace vorlex {

StageResult WordTextReader::Open() {
  carry_ = HeapBlock(platform_, kRecordCarrySize);
  if (!carry_) return StageResult::Failed(Failure::kNotEnoughMemory, carry_.status().code());
  // This assignment resets the piece, so Supply comes after it; kNothing gives Gather's copy of
  // zero bytes a pointer that is not null.
  reader_ = WordRecordReader(carry_.get());
  // No bytes yet: Next asks for some.
  static constexpr unsigned char kNothing[1] = {};
  reader_.Supply(kNothing, 0);
  return StageResult::Success();
}

StageResult WordTextReader::End(uint64_t position) const {
  // Up to 7 leftover bytes count as the list's end; with 8 the header is whole and its text cut
  // short.
  if (ended_ || !reader_.EndsInsideText()) return StageResult::Success();
  return StageResult::Failed(Failure::kReadWordList, 0, static_cast<uint32_t>(position),
                             static_cast<uint32_t>(reader_.offset()));
}

StageResult WordTextReader::ConvertFailed(const Status& status, uint64_t position,
                                          uint64_t end) {
  return StageResult::Failed(Failure::kConvertWordList, status.code(),
                             static_cast<uint32_t>(position), static_cast<uint32_t>(end));
}

StageResult WordTextReader::Lost(TextLosses* losses, size_t characters, uint64_t position,
                                 uint64_t end) {
  if (losses == nullptr) return StageResult::Success();
  if (losses->strict) {
    return StageResult::Failed(Failure::kWordCharactersLost, 0, static_cast<uint32_t>(position),
                               static_cast<uint32_t>(end));
  }
  // One call counts as one text, however many characters it lost.
  ++losses->wordsLost;
  losses->wordCharacters += characters;
  return StageResult::Success();
}

}  // namespace vorlex
