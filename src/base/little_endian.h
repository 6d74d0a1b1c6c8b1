/*
 * Assembles integers from single bytes, lowest first, so that neither the pointer's alignment nor
 * the processor's byte order matters.
 */
#pragma once

#include <cstdint>

namespace vorlex {

inline uint16_t LoadLe16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t LoadLe32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
         uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace vorlex
