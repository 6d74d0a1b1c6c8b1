// How the systems' CreateTemporary names the files it makes.
#pragma once

#include <cstdint>
#include <string>

namespace vorlex {

// The name CreateTemporary tries: prefix, eight letters or digits made from
// random bits (about 41 of them), ".tmp". One that another run picks too is
// only tried again, never shared.
inline std::string TemporaryName(const std::string& prefix, uint64_t bits) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = prefix;
  for (int i = 0; i < 8; ++i, bits /= 36) name += kDigits[bits % 36];
  return name + ".tmp";
}

}  // namespace vorlex
