/*
 * Inflates a whole zlib stream in one call, refusing one that yields fewer bytes than expected.
 */
#include "package/inflate_block.h"

#include <zlib.h>

namespace vorlex {

bool InflateBlock(unsigned char* output, uint32_t expected,
                  const unsigned char* input, uint32_t inputSize) {
  uLongf produced = expected;
  return uncompress(output, &produced, input, inputSize) == Z_OK &&
         produced == expected;
}

}  // namespace vorlex
