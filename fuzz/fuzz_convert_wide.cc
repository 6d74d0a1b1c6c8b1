// ConvertToCharset on any bytes: the first selects the character set, the
// second the output capacity; the rest is the UTF-16LE text.
#include <cstdlib>
#include <memory>
#include <vector>

#include "memory_platform.h"
#include "text/convert_wide.h"

namespace {

vorlex::TextConverter& ConverterFor(unsigned char selector) {
  static const char* const kCharsets[] = {"UTF-8", "windows-1252", "CP932",
                                          "GB18030"};
  static vorlex::testing::MemoryPlatform platform;
  static std::unique_ptr<vorlex::TextConverter> converters[4];
  static bool ready = false;
  if (!ready) {
    for (int i = 0; i < 4; ++i) {
      if (!platform.OpenConverter(kCharsets[i], converters[i]).ok()) std::abort();
    }
    ready = true;
  }
  return *converters[selector % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 2) return 0;
  vorlex::TextConverter& converter = ConverterFor(data[0]);
  const std::vector<unsigned char> text(data + 2, data + size);
  const uint64_t worst = vorlex::WorstCaseCharsetSize(converter, text.size() / 2);
  // From nothing up to the worst case, so that both outcomes are reached.
  const uint64_t capacity = worst * data[1] / 255;
  std::vector<unsigned char> out(capacity);
  size_t length = 0;
  (void)vorlex::ConvertToCharset(converter, text.data(), text.size(), out.data(), capacity,
                                  length);
  if (length > capacity || (length > 0 && out[length - 1] == 0)) std::abort();
  // The worst case always fits: only text without any non-zero output fails.
  if (capacity == worst && length == 0) {
    bool allZero = true;
    for (size_t i = 0; i + 1 < text.size(); i += 2) allZero &= text[i] == 0 && text[i + 1] == 0;
    if (!allZero) std::abort();
  }
  return 0;
}
