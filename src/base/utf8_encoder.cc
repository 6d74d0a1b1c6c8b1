// The choice of kernel for the processor and the public entry points; each
// kernel has a file of its own, compiled for its instruction set.
#include "base/utf8_encoder.h"

#include "base/utf8_encoder_kernels.h"

namespace vorlex::utf8 {
namespace {

EncodeFunction FunctionFor(Kernel kernel) {
  switch (kernel) {
#if VORLEX_UTF8_X86
    case Kernel::kSsse3:
      return kernels::ssse3::Encode;
    case Kernel::kAvx2:
      return kernels::avx2::Encode;
#else
    case Kernel::kSsse3:
    case Kernel::kAvx2:
#endif
    case Kernel::kScalar:
      break;
  }
  return kernels::scalar::Encode;
}

bool Supported(Kernel kernel) {
#if VORLEX_UTF8_X86
  __builtin_cpu_init();
  if (kernel == Kernel::kAvx2) return __builtin_cpu_supports("avx2");
  if (kernel == Kernel::kSsse3) return __builtin_cpu_supports("ssse3");
#endif
  return kernel == Kernel::kScalar;
}

}  // namespace

void PrepareComposeTable(ComposeTable& table) {
  table.asciiMayCompose = (table.bmp[0] | table.bmp[1] | table.bmp[2] | table.bmp[3]) != 0;
  for (uint32_t row = 0; row < 4096; ++row) {
    const bool any = (table.bmp[row >> 1] >> (16 * (row & 1)) & 0xFFFF) != 0;
    table.rowScreen[row >> 4][row & 15] = any ? 0xFF : 0;
  }
  // Row r of the BMP's pages (pages r*16 to r*16+15) as a set of columns.
  uint16_t rows[16] = {};
  for (uint32_t page = 0; page < 256; ++page) {
    bool any = false;
    for (uint32_t word = page * 8; word < page * 8 + 8; ++word) any |= table.bmp[word] != 0;
    if (any) rows[page >> 4] |= static_cast<uint16_t>(1u << (page & 15));
  }
  // Each distinct row gets a bit of its own while there are bits; past the
  // eighth, rows share bits and so let more pages through.
  uint16_t distinct[16] = {};
  uint32_t count = 0;
  for (uint8_t& high : table.pageScreenHigh) high = 0;
  for (uint8_t& low : table.pageScreenLow) low = 0;
  for (uint32_t row = 0; row < 16; ++row) {
    if (rows[row] == 0) continue;
    uint32_t bit = 0;
    while (bit < count && distinct[bit] != rows[row]) ++bit;
    if (bit == count) distinct[count++] = rows[row];
    bit %= 8;
    table.pageScreenHigh[row] |= static_cast<uint8_t>(1u << bit);
    for (uint32_t column = 0; column < 16; ++column) {
      if (rows[row] >> column & 1) table.pageScreenLow[column] |= static_cast<uint8_t>(1u << bit);
    }
  }
}

const char* KernelName(Kernel kernel) {
  switch (kernel) {
    case Kernel::kScalar:
      return "scalar";
    case Kernel::kSsse3:
      return "SSSE3";
    case Kernel::kAvx2:
      return "AVX2";
  }
  return "?";
}

std::vector<Kernel> AvailableKernels() {
  std::vector<Kernel> kernels;
  for (Kernel kernel : {Kernel::kScalar, Kernel::kSsse3, Kernel::kAvx2}) {
    if (Supported(kernel)) kernels.push_back(kernel);
  }
  return kernels;
}

Kernel BestKernel() { return AvailableKernels().back(); }

int EncodeWith(Kernel kernel, const unsigned char* utf16le, int unitCount, char* out,
               int capacity, const ComposeTable& table) {
  if (unitCount <= 0 || capacity <= 0) return 0;
  return FunctionFor(kernel)(utf16le, unitCount, out, capacity, table);
}

EncodeFunction BestEncodeFunction() { return FunctionFor(BestKernel()); }

}  // namespace vorlex::utf8
