#include "text/convert_wide.h"

#include <algorithm>
#include <climits>

namespace vorlex {

uint32_t ConvertWideToAnsi(Platform& platform, const unsigned char* wide,
                           uint32_t byteLength, unsigned char* out,
                           uint64_t capacity) {
  const int units = static_cast<int>(byteLength / 2);
  const int room = static_cast<int>(std::min<uint64_t>(capacity, INT_MAX));
  int length = platform.WideCharToMultiByte(kActiveCodePage, kCompositeCheck,
                                            wide, units,
                                            reinterpret_cast<char*>(out), room);
  while (length > 0 && out[length - 1] == 0) --length;
  return static_cast<uint32_t>(std::max(length, 0));
}

uint64_t WorstCaseAnsiSize(Platform& platform, uint64_t unitCount) {
  return unitCount * platform.GetAnsiMaxCharSize();
}

}  // namespace vorlex
