// The kernel that needs no SIMD.
#include <cstring>

#include "base/utf8_encoder_kernels.h"

namespace vorlex::utf8::kernels {

namespace {
#include "base/utf8_encoder_scalar.inc"
}  // namespace

int scalar::Encode(const unsigned char* text, int unitCount, char* out, int capacity,
                   const ComposeTable& table) {
  auto* next = reinterpret_cast<unsigned char*>(out);
  int i = 0;
  const Run run = EncodeScalar(text, i, unitCount, unitCount, next, next + capacity, table);
  // On success the length is the distance from out to next, so next must by now stand just past
  // the last byte written.
  return Finish(run, next, out);
}

}  // namespace vorlex::utf8::kernels
