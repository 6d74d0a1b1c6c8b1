// Writes seed corpora for the fuzz targets, made by the package writer:
// vorlex_fuzz_seeds <directory> fills
// <directory>/{extraction,convert_wide,word_list,utf8_encoder}.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "example_package.h"
#include "package/package_header.h"
#include "sample_package.h"

namespace {

namespace fs = std::filesystem;
using vorlex::testing::Bytes;

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes WordList(int count, uint32_t seed) {
  Bytes words;
  for (int i = 0; i < count; ++i) {
    std::u16string text;
    for (uint32_t j = 0; j < 1 + (seed * 7 + i) % 13; ++j) {
      const char16_t ranges[] = {u'a', u'\u00e0', u'\u0430', u'\u4e00'};
      text += static_cast<char16_t>(ranges[(i + j + seed) % 4] + (i * 31 + j) % 26);
    }
    vorlex::testing::AppendWordRecord(words, text);
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlex_fuzz_seeds <directory>\n");
    return 2;
  }
  const fs::path root = argv[1];
  for (const char* target : {"extraction", "convert_wide", "word_list", "utf8_encoder"}) {
    fs::create_directories(root / target);
  }
  using namespace vorlex::testing;
  Write(root / "extraction" / "example", MakeExamplePackage().built.bytes);
  Write(root / "extraction" / "example-shifted",
        MakeExamplePackage(vorlex::kShiftedLayoutVersion).built.bytes);
  Write(root / "extraction" / "sample", WritePackage(MakeSamplePackage().layout).bytes);
  PackageLayout words;
  words.blockSize = 0x80;
  words.stream = WordList(24, 3);
  words.partSize = {0, 0, 0, static_cast<uint32_t>(words.stream.size())};
  words.xml = Utf16Le(u"<d>\u00e9</d>");
  words.xmlAfterDirectory = true;
  Write(root / "extraction" / "words", WritePackage(words).bytes);

  for (uint32_t seed = 0; seed < 4; ++seed) {
    Write(root / "word_list" / ("words" + std::to_string(seed)), WordList(10 + 10 * seed, seed));
  }
  Write(root / "convert_wide" / "latin", Bytes{0, 255, 'a', 0, 0xE9, 0, 'e', 0, 0x01, 0x03});
  Write(root / "convert_wide" / "cjk", Bytes{2, 255, 0xE5, 0x65, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8});
  // Capacity (255: the worst case), alignment, then two steps of mixed
  // text: Latin with a mark, Cyrillic, CJK and a pair; then a pair across steps.
  Bytes mixed = {255, 1};
  const Bytes text = Utf16Le(u"d\u00e9ja\u0301 \u0432\u043e\u0434\u0430 \u65e5\u672c abcdef"
                             u"g\U0001F600hij");
  mixed.insert(mixed.end(), text.begin(), text.end());
  Write(root / "utf8_encoder" / "mixed", mixed);
  Bytes split = {200, 0};
  const Bytes splitText = Utf16Le(u"\u00e9\u0432\u65e5abcdefghijkl\U0001F600\u00e9\u0432\u65e5");
  split.insert(split.end(), splitText.begin(), splitText.end());
  Write(root / "utf8_encoder" / "split-pair", split);
  return 0;
}
