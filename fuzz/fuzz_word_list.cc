// The word-list converter on any list, cut into two pieces where the first
// byte says, checked against a plain record-by-record conversion: on success
// the output holds exactly the converted texts; on failure it holds those
// converted before the failure (the form that keeps them). In memory, with
// no file at all.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "collecting_destination.h"
#include "memory_platform.h"
#include "spare_blocks.h"
#include "base/little_endian.h"
#include "text/convert_wide.h"
#include "text/word_list_converter.h"

namespace {

using vorlex::testing::Bytes;

// The conversion done the simplest way: the texts before the first bad
// record, and whether there was one.
bool Reference(vorlex::TextConverter& converter, const unsigned char* list, size_t size,
               Bytes& converted) {
  size_t at = 0;
  while (size - at >= 8) {
    const uint32_t length = vorlex::LoadLe32(list + at) * vorlex::LoadLe32(list + at + 4);
    if (length == 0) break;
    if (length > 0x100000 || size - at - 8 < length) return false;
    std::vector<unsigned char> out(vorlex::WorstCaseCharsetSize(converter, length / 2) + 1);
    size_t n = 0;
    if (!vorlex::ConvertToCharset(converter, list + at + 8, length, out.data(), out.size() - 1, n)
             .ok()) {
      return false;
    }
    converted.insert(converted.end(), out.begin(), out.begin() + n);
    at += 8 + length;
  }
  return true;
}

// The platform logs every call that could fail, for the tests that fail
// each in turn; over the millions of inputs of a long run that log would
// outgrow the fuzzer's memory limit, so a platform whose log is long is
// replaced. The converter asks for up to 2.6 MB of buffers for every list,
// room for the longest text whatever the input: those are kept for the next
// input, whichever platform serves it.
struct Converting {
  std::unique_ptr<vorlex::testing::MemoryPlatform> platform;
  // To the locale's set; goes before the platform it was opened from.
  std::unique_ptr<vorlex::TextConverter> converter;
};

Converting& PlatformFor(bool utf8) {
  constexpr long kLongLog = 1 << 20;
  static vorlex::testing::SpareBlocks spare;
  static Converting platforms[2];
  Converting& chosen = platforms[utf8 ? 0 : 1];
  if (chosen.platform == nullptr || chosen.platform->CallCount() > kLongLog) {
    chosen.converter.reset();
    chosen.platform = std::make_unique<vorlex::testing::MemoryPlatform>();
    chosen.platform->ReuseBlocks(spare);
    if (!utf8) chosen.platform->SetCharset("windows-1252");
    chosen.converter = chosen.platform->LocaleConverter();
  }
  return chosen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 1) return 0;
  Converting& chosen = PlatformFor(data[0] % 2 == 0);
  vorlex::testing::MemoryPlatform& platform = *chosen.platform;
  const unsigned char* list = data + 1;
  const size_t listSize = size - 1;
  const size_t cut = listSize == 0 ? 0 : data[0] % (listSize + 1);

  Bytes expected;
  const bool shouldSucceed = Reference(*chosen.converter, list, listSize, expected);
  vorlex::testing::CollectingDestination output;
  bool succeeded = false;
  {
    vorlex::WordListConverter converter(platform, *chosen.converter, output,
                                        {.keepConverted = true});
    succeeded = converter.Open().ok() && converter.Write(list, cut).ok() &&
                converter.Write(list + cut, listSize - cut).ok() && converter.Finish().ok();
  }
  if (succeeded != shouldSucceed || platform.LiveAllocations() != 0 ||
      platform.BadReleases() != 0) {
    std::abort();
  }
  if (output.bytes != expected) std::abort();
  return 0;
}
