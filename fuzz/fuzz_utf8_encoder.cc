// The UTF-8 encoder on any bytes, each implementation the processor runs and
// the dispatched one, against the plain ICU reference: the first byte picks
// the output capacity (from nothing to the worst case), the second the
// text's alignment; the rest is the UTF-16LE text.
#include <cstdlib>
#include <string>
#include <vector>

#include "system/posix/compose_table_icu.h"
#include "base/utf8_encoder.h"
#include "utf8_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  using namespace vorlex;
  if (size < 2) return 0;
  const size_t units = (size - 2) / 2;
  std::u16string text(units, u'\0');
  for (size_t i = 0; i < units; ++i) {
    text[i] = static_cast<char16_t>(data[2 + 2 * i] | data[3 + 2 * i] << 8);
  }
  const int capacity = static_cast<int>(3 * units * data[0] / 255);
  const testing::Utf8Outcome expected = testing::ReferenceUtf8(text, capacity);

  const size_t offset = data[1] % 32;
  std::vector<unsigned char> input(offset + 2 * units);
  std::copy(data + 2, data + 2 + 2 * units, input.begin() + static_cast<long>(offset));
  const utf8::ComposeTable& table = IcuComposeTable();
  auto check = [&](int result, const std::vector<char>& out) {
    if (result != expected.result) std::abort();
    if (result > 0 && std::string(out.data(), static_cast<size_t>(result)) != expected.bytes) {
      std::abort();
    }
  };
  for (const utf8::Kernel kernel : utf8::AvailableKernels()) {
    std::vector<char> out(static_cast<size_t>(capacity));  // exact: any overrun is seen
    check(utf8::EncodeWith(kernel, input.data() + offset, static_cast<int>(units), out.data(),
                           capacity, table),
          out);
  }
  std::vector<char> out(static_cast<size_t>(capacity));
  check(utf8::Encode(input.data() + offset, static_cast<int>(units), out.data(), capacity, table),
        out);
  return 0;
}
