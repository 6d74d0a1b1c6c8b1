// The Inflater of fuzz builds only: the zlib header is checked as zlib
// checks it, then the deflate data must end and the four trailer bytes must
// be there, but the Adler-32 is not compared: a fuzzer cannot forge it.
#include "package/inflate_block.h"

#include <zlib.h>

namespace vorlex {

Inflater::Inflater() = default;
Inflater::~Inflater() = default;

bool Inflater::Inflate(unsigned char* output, uint32_t capacity,
                       uint32_t expected, const unsigned char* input,
                       uint32_t inputSize) {
  if (expected > capacity) return false;
  if (inputSize < 6) return false;
  const unsigned cmf = input[0], flg = input[1];
  if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 ||
      (flg & 0x20) != 0) {
    return false;
  }
  z_stream stream = {};
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(input + 2);
  stream.avail_in = inputSize - 2;
  stream.next_out = output;
  stream.avail_out = expected;
  const int result = inflate(&stream, Z_FINISH);
  const bool whole = result == Z_STREAM_END && stream.total_out == expected &&
                     stream.avail_in >= 4;
  inflateEnd(&stream);
  return whole;
}

}  // namespace vorlex
