// The whole extraction on the fuzzer's bytes as the package, in memory. Any
// run must end with status 0 or 1, release every handle and allocation, and
// leave no temporary file.
#include <cstdlib>

#include "memory_run.h"
#include "spare_blocks.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // The run's megabytes of buffers, kept from one input to the next.
  static vorlex::testing::SpareBlocks spare;
  vorlex::testing::MemoryPlatform platform;
  platform.ReuseBlocks(spare);
  // Both ways of rewriting the word list: in place, and by replacement; and
  // both ways of making its texts' file: unnamed until linked, and named.
  platform.SetCharset(size % 2 == 0 ? "UTF-8" : "windows-1252");
  platform.SetUnnamedFiles(size % 4 >= 2);
  platform.AddFile("p.dic", vorlex::testing::Bytes(data, data + size));
  const int status = vorlex::testing::RunInMemory(platform, {"p.dic"});
  if ((status != 0 && status != 1) || platform.OpenFiles() != 0 ||
      platform.LiveAllocations() != 0 || platform.BadReleases() != 0 ||
      !platform.TemporaryFiles().empty()) {
    std::abort();
  }
  return 0;
}
