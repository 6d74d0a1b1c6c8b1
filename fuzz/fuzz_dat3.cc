// The word-list conversion on any file, checked against a plain record-by-
// record conversion: on success the file holds exactly the converted texts;
// on failure the extracted file is kept (UTF-8) or left uncut (in place).
#include <cstdlib>
#include <string>

#include "memory_platform.h"
#include "package/little_endian.h"
#include "text/convert_wide.h"
#include "text/word_list_file.h"

namespace {

using vorlex::testing::Bytes;

// The conversion done the simplest way, or false where it must fail.
bool Reference(vorlex::Platform& platform, const Bytes& file, Bytes& converted) {
  size_t at = 0;
  while (file.size() - at >= 8) {
    const uint32_t length = vorlex::LoadLe32(&file[at]) * vorlex::LoadLe32(&file[at + 4]);
    if (length == 0) break;
    if (length > 0x100000 || file.size() - at - 8 < length) return false;
    std::vector<unsigned char> out(vorlex::WorstCaseAnsiSize(platform, length / 2) + 1);
    size_t n = 0;
    if (!vorlex::ConvertWideToAnsi(platform, &file[at + 8], length, out.data(), out.size() - 1, n)
             .ok()) {
      return false;
    }
    converted.insert(converted.end(), out.begin(), out.begin() + n);
    at += 8 + length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const bool inPlace = size % 2 == 1;
  const Bytes file(data, data + size);
  vorlex::testing::MemoryPlatform platform;
  platform.SetCharset(inPlace ? "windows-1252" : "UTF-8");
  platform.AddFile("w.da3", file);

  Bytes expected;
  const bool shouldSucceed = Reference(platform, file, expected);
  const bool succeeded = vorlex::ConvertDat3File(platform, "w.da3", "w.tmp").ok();
  const Bytes& result = platform.FileBytes("w.da3");
  if (succeeded != shouldSucceed || platform.OpenFiles() != 0 ||
      platform.LiveAllocations() != 0 || platform.HasFile("w.tmp")) {
    std::abort();
  }
  if (succeeded ? result != expected
                : (inPlace ? result.size() != file.size() : result != file)) {
    std::abort();
  }
  return 0;
}
