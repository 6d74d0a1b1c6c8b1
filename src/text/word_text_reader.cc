#include "text/word_text_reader.h"

#include "text/convert_wide.h"

namespace vorlex {

StageResult WordTextReader::Open() {
  carry_ = HeapBlock(platform_, kRecordCarrySize);
  if (!carry_) return StageResult::Failed(Failure::kNotEnoughMemory, carry_.status().code());
  reader_ = WordRecordReader(carry_.get());
  // No bytes yet: Next asks for some.
  reader_.Supply(carry_.get(), 0);
  return StageResult::Success();
}

StageResult WordTextReader::End(uint64_t position) const {
  if (ended_ || !reader_.EndsInsideText()) return StageResult::Success();
  return StageResult::Failed(Failure::kReadWordList, 0, static_cast<uint32_t>(position),
                             static_cast<uint32_t>(reader_.offset()));
}

StageResult WordTextReader::Convert(const unsigned char* wide, size_t bytes, unsigned char* out,
                                    size_t capacity, size_t& length, size_t& replaced,
                                    uint64_t position, uint64_t end) {
  const Status converted = ConvertToCharset(platform_, wide, bytes, out, capacity, length, replaced);
  if (converted.ok()) return StageResult::Success();
  return StageResult::Failed(Failure::kConvertWordList, converted.code(),
                             static_cast<uint32_t>(position), static_cast<uint32_t>(end));
}

StageResult WordTextReader::Lost(TextLosses* losses, size_t characters, uint64_t position,
                                 uint64_t end) {
  if (losses == nullptr) return StageResult::Success();
  if (losses->strict) {
    return StageResult::Failed(Failure::kWordCharactersLost, 0, static_cast<uint32_t>(position),
                               static_cast<uint32_t>(end));
  }
  ++losses->wordsLost;
  losses->wordCharacters += characters;
  return StageResult::Success();
}

}  // namespace vorlex
