/*
 * Writes a number in decimal and inserts thousands commas from the right.
 */
#include "console/grouped_number.h"

namespace vorlex {

std::string GroupedNumber(uint64_t value) {
  std::string digits = std::to_string(value);
  // Going leftwards leaves the positions still to come unshifted; stopping at 3 keeps 123456 from
  // starting with a comma.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace vorlex
