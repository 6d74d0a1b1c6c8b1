#include "text/convert_wide.h"

namespace vorlex {

Status ConvertWideToAnsi(Platform& platform, const unsigned char* wide, size_t byteLength,
                         unsigned char* out, size_t capacity, size_t& length) {
  length = 0;
  size_t written = 0;
  const Status converted = platform.ConvertText(wide, byteLength / 2,
                                                reinterpret_cast<char*>(out), capacity, written);
  if (!converted.ok()) return converted;
  while (written > 0 && out[written - 1] == 0) --written;
  if (written == 0) return Status::Failure(0);
  length = written;
  return Status::Ok();
}

uint64_t WorstCaseAnsiSize(Platform& platform, uint64_t unitCount) {
  return unitCount * platform.MaxBytesPerUnit();
}

}  // namespace vorlex
