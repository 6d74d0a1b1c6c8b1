// The Inflater through zlib, where libdeflate is not available.
#include "package/inflate_block.h"

#include <zlib.h>

namespace vorlex {

// zlib keeps no state between calls of uncompress.
Inflater::Inflater() = default;
Inflater::~Inflater() = default;

bool Inflater::Inflate(unsigned char* output, uint32_t capacity,
                       uint32_t expected, const unsigned char* input,
                       uint32_t inputSize) {
  if (expected > capacity) return false;
  uLongf produced = expected;
  return uncompress(output, &produced, input, inputSize) == Z_OK &&
         produced == expected;
}

}  // namespace vorlex
