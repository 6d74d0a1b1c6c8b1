// Characters of the package's texts that the output's character set could
// not hold, counted as the texts convert.
#pragma once

#include <cstdint>

namespace vorlex {

struct TextLosses {
  // Whether the first loss fails the conversion instead of being counted.
  bool strict = false;
  uint64_t words = 0;           // word texts converted
  uint64_t wordsLost = 0;       // of them, those that lost characters
  uint64_t wordCharacters = 0;  // the characters those lost
  uint64_t xmlCharacters = 0;   // the characters the XML description lost
  uint64_t nameCharacters = 0;  // those the dictionary's name lost, for -l

  bool any() const { return wordsLost != 0 || xmlCharacters != 0 || nameCharacters != 0; }
};

}  // namespace vorlex
