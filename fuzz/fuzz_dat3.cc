// The word-list converter on any list, cut into two pieces where the first
// byte says, checked against a plain record-by-record conversion: on success
// the output holds exactly the converted texts; on failure it holds those
// converted before the failure (the form that keeps them). In memory, with
// no file at all.
#include <cstdlib>
#include <string>
#include <vector>

#include "collecting_destination.h"
#include "memory_platform.h"
#include "package/little_endian.h"
#include "text/convert_wide.h"
#include "text/word_list_converter.h"

namespace {

using vorlex::testing::Bytes;

// The conversion done the simplest way: the texts before the first bad
// record, and whether there was one.
bool Reference(vorlex::Platform& platform, const unsigned char* list, size_t size,
               Bytes& converted) {
  size_t at = 0;
  while (size - at >= 8) {
    const uint32_t length = vorlex::LoadLe32(list + at) * vorlex::LoadLe32(list + at + 4);
    if (length == 0) break;
    if (length > 0x100000 || size - at - 8 < length) return false;
    std::vector<unsigned char> out(vorlex::WorstCaseAnsiSize(platform, length / 2) + 1);
    size_t n = 0;
    if (!vorlex::ConvertWideToAnsi(platform, list + at + 8, length, out.data(), out.size() - 1, n)
             .ok()) {
      return false;
    }
    converted.insert(converted.end(), out.begin(), out.begin() + n);
    at += 8 + length;
  }
  return true;
}

vorlex::testing::MemoryPlatform& PlatformFor(bool utf8) {
  static vorlex::testing::MemoryPlatform platforms[2];
  static const bool ready = [] {
    platforms[1].SetCharset("windows-1252");
    return true;
  }();
  (void)ready;
  return platforms[utf8 ? 0 : 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 1) return 0;
  vorlex::testing::MemoryPlatform& platform = PlatformFor(data[0] % 2 == 0);
  const unsigned char* list = data + 1;
  const size_t listSize = size - 1;
  const size_t cut = listSize == 0 ? 0 : data[0] % (listSize + 1);

  Bytes expected;
  const bool shouldSucceed = Reference(platform, list, listSize, expected);
  vorlex::testing::CollectingDestination output;
  bool succeeded = false;
  {
    vorlex::WordListConverter converter(platform, output, {.lines = false, .keepConverted = true});
    succeeded = converter.Open().ok() && converter.Write(list, cut).ok() &&
                converter.Write(list + cut, listSize - cut).ok() && converter.Finish().ok();
  }
  if (succeeded != shouldSucceed || platform.LiveAllocations() != 0) std::abort();
  if (output.bytes != expected) std::abort();
  return 0;
}
