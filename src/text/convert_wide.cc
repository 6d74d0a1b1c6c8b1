#include "text/convert_wide.h"

#include "base/little_endian.h"
#include "base/utf16_units.h"

namespace vorlex {

Status ConvertToCharset(TextConverter& converter, const unsigned char* wide, size_t byteLength,
                         unsigned char* out, size_t capacity, size_t& length, size_t& replaced) {
  length = 0;
  size_t written = 0;
  const Status converted = converter.ConvertText(wide, byteLength / 2, reinterpret_cast<char*>(out),
                                                 capacity, written, replaced);
  if (!converted.ok()) return converted;
  while (written > 0 && out[written - 1] == 0) --written;
  if (written == 0) return Status::Failure(0);
  length = written;
  return Status::Ok();
}

uint64_t WorstCaseCharsetSize(TextConverter& converter, uint64_t unitCount) {
  return unitCount * converter.MaxBytesPerUnit();
}

size_t WidePieceLength(const unsigned char* utf16le, size_t unitCount) {
  for (size_t i = unitCount; i-- > 1;) {
    if (StartsAfresh(LoadLe16(utf16le + 2 * i))) return i;
  }
  // Nothing but marks and letters of other scripts, without markup, for a
  // whole piece: a mark at the cut that would have composed with the letter
  // before it is written alone. A surrogate pair is never cut, since its
  // halves would each become a replacement character.
  if (unitCount >= 2 && IsLeadSurrogate(LoadLe16(utf16le + 2 * (unitCount - 1)))) return unitCount - 1;
  return unitCount;
}

}  // namespace vorlex
