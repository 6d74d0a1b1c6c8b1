#include "console/block_place_text.h"

namespace vorlex {

std::string GroupedNumber(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string DescribeBlockPlace(const BlockPlace& place) {
  return "block " + GroupedNumber(place.block) + " of " + GroupedNumber(place.blockCount) +
         " (da" + std::to_string(place.part) + ", bytes " + GroupedNumber(place.firstByte) + "-" +
         GroupedNumber(place.lastByte) + ")";
}

std::string DescribeDamageCount(size_t damaged, uint32_t blockCount, bool stopped) {
  return std::string(stopped ? "at least " : "") + GroupedNumber(damaged) + " of " +
         GroupedNumber(blockCount) + (blockCount == 1 ? " block" : " blocks") + " damaged" +
         (stopped ? " (the check did not finish)" : "");
}

}  // namespace vorlex
