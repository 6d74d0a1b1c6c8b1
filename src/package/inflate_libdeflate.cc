// The Inflater through libdeflate, the default where it is available.
#include "package/inflate_block.h"

#include <libdeflate.h>

namespace vorlex {

Inflater::Inflater() : decompressor_(libdeflate_alloc_decompressor()) {}
Inflater::~Inflater() {
  libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(decompressor_));
}

bool Inflater::Inflate(unsigned char* output, uint32_t capacity,
                       uint32_t expected, const unsigned char* input,
                       uint32_t inputSize) {
  if (expected > capacity) return false;
  // Without a length to return, libdeflate insists on exactly expected bytes;
  // it stops at the end of the stream and ignores what follows.
  return decompressor_ != nullptr &&
         libdeflate_zlib_decompress(static_cast<libdeflate_decompressor*>(decompressor_),
                                    input, inputSize, output, expected,
                                    nullptr) == LIBDEFLATE_SUCCESS;
}

}  // namespace vorlex
