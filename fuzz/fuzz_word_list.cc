// The word-list converter on any list, cut into two pieces where the first
// byte says, checked against a plain record-by-record conversion: on success
// the output holds exactly the converted texts; on failure it holds those
// converted before the failure (the form that keeps them). In memory, with
// no file at all.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "collecting_destination.h"
#include "memory_platform.h"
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

// The converter asks for up to 2.6 MB of buffers for every list, room for
// the longest text whatever the input. Fresh from ASan, blocks that large
// are mapped, faulted in and shadowed anew each time: milliseconds per input,
// nearly all of the run. Released blocks are kept for the next input instead:
// poisoned while spare, so that a use after release is still reported, and
// filled alike whenever lent, so that no input sees what an earlier one left
// and a finding reproduces from its input alone.
class ReusingPlatform final : public vorlex::testing::MemoryPlatform {
 public:
  ~ReusingPlatform() override {
    for (const auto& [size, block] : spare_) {
      ASAN_UNPOISON_MEMORY_REGION(block, size);
      MemoryPlatform::Free(block);
    }
  }

  vorlex::Status Allocate(size_t bytes, void*& block) override {
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
      if (it->first != bytes) continue;
      block = it->second;
      spare_.erase(it);
      ASAN_UNPOISON_MEMORY_REGION(block, bytes);
      Lend(block, bytes);
      return vorlex::Status::Ok();
    }
    const vorlex::Status status = MemoryPlatform::Allocate(bytes, block);
    if (status.ok()) Lend(block, bytes);
    return status;
  }

  void Free(void* block) override {
    const auto found = lent_.find(block);
    if (found == lent_.end()) {
      // Freed twice, or never lent: the base class counts the latter.
      bool spare = false;
      for (const auto& kept : spare_) spare |= kept.second == block;
      if (spare) {
        ++doubleReleases_;
      } else {
        MemoryPlatform::Free(block);
      }
      return;
    }
    ASAN_POISON_MEMORY_REGION(block, found->second);
    spare_.emplace_back(found->second, block);
    lent_.erase(found);
  }

  // Blocks allocated and not yet freed.
  size_t Lent() const { return lent_.size(); }
  // Frees of a block not lent at the time.
  int WrongReleases() const { return doubleReleases_ + BadReleases(); }

  // To the locale's set, opened once the set is chosen.
  std::unique_ptr<vorlex::TextConverter> converter;

 private:
  void Lend(void* block, size_t bytes) {
    std::memset(block, 0xBE, bytes);
    lent_.emplace(block, bytes);
  }

  std::map<void*, size_t> lent_;
  std::vector<std::pair<size_t, void*>> spare_;
  int doubleReleases_ = 0;
};

// The platform logs every call that could fail, for the tests that fail
// each in turn; over the millions of inputs of a long run that log would
// outgrow the fuzzer's memory limit, so a platform whose log is long is
// replaced.
ReusingPlatform& PlatformFor(bool utf8) {
  constexpr long kLongLog = 1 << 20;
  static std::unique_ptr<ReusingPlatform> platforms[2];
  std::unique_ptr<ReusingPlatform>& platform = platforms[utf8 ? 0 : 1];
  if (platform == nullptr || platform->CallCount() > kLongLog) {
    platform = std::make_unique<ReusingPlatform>();
    if (!utf8) platform->SetCharset("windows-1252");
    platform->converter = platform->LocaleConverter();
  }
  return *platform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 1) return 0;
  ReusingPlatform& platform = PlatformFor(data[0] % 2 == 0);
  const unsigned char* list = data + 1;
  const size_t listSize = size - 1;
  const size_t cut = listSize == 0 ? 0 : data[0] % (listSize + 1);

  Bytes expected;
  const bool shouldSucceed = Reference(*platform.converter, list, listSize, expected);
  vorlex::testing::CollectingDestination output;
  bool succeeded = false;
  {
    vorlex::WordListConverter converter(platform, *platform.converter, output,
                                        {.keepConverted = true});
    succeeded = converter.Open().ok() && converter.Write(list, cut).ok() &&
                converter.Write(list + cut, listSize - cut).ok() && converter.Finish().ok();
  }
  if (succeeded != shouldSucceed || platform.Lent() != 0 || platform.WrongReleases() != 0) {
    std::abort();
  }
  if (output.bytes != expected) std::abort();
  return 0;
}
