// Writes the bundled sample package: vorlex_make_sample samples/sample.dic
#include <cstdio>

#include "sample_package.h"

// Builds the whole package in memory, then writes it out; the close is checked too, since buffered
// bytes may reach the disk only there. Exits 2 on wrong usage, 1 on a failed write.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_make_sample <output.dic>\n");
    return 2;
  }
  const auto package = vorlex::testing::WritePackage(vorlex::testing::MakeSamplePackage().layout);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr ||
      std::fwrite(package.bytes.data(), 1, package.bytes.size(), out) != package.bytes.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
