/*
 * Builds the value bytewise, so host byte order and alignment don't matter.
 */
#pragma once

#include <cstdint>

namespace vorlex {

inline uint32_t LoadLe32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
         uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace vorlex
