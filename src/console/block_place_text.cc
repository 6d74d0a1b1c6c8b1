/*
 * Words a block's place and a check's damage count as short ASCII phrases, with commas in the
 * large numbers and the part number left plain.
 */
#include "console/block_place_text.h"

namespace vorlex {

std::string DescribeBlockPlace(const BlockPlace& place) {
  return "block " + GroupedNumber(place.block) + " of " + GroupedNumber(place.blockCount) +
         " (da" + std::to_string(place.part) + ", bytes " + GroupedNumber(place.firstByte) + "-" +
         GroupedNumber(place.lastByte) + ")";
}

std::string DescribeDamageCount(size_t damaged, uint32_t blockCount, bool stopped) {
  // The noun follows blockCount, not damaged: 1 of 4,097 takes "blocks", 1 of 1 takes "block".
  return std::string(stopped ? "at least " : "") + GroupedNumber(damaged) + " of " +
         GroupedNumber(blockCount) + (blockCount == 1 ? " block" : " blocks") + " damaged" +
         (stopped ? " (the check did not finish)" : "");
}

}  // namespace vorlex
