/*
 * Builds a small package with fixed block sizes, together with the texts expected from exporting
 * it. The stream is filled first, then cut into blocks and compressed, and the layout joins them
 * with the XML.
 */
#include "example_package.h"

#include <cstdlib>

namespace vorlex::testing {

ExamplePackage MakeExamplePackage(uint32_t formatVersion) {
  ExamplePackage example;
  for (uint32_t i = 0; i < 0x220; ++i) {
    // The letter shifts by one every 0x40 bytes: offset 0 gives 'e', offset 0x40 gives 'f'.
    example.stream.push_back(static_cast<unsigned char>("example "[i % 8] + i / 0x40));
  }
  const std::u16string words = u"mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot ";
  AppendWordRecord(example.stream, 1, 0x58, Utf16Le(words));
  example.wordsText = words;
  example.wordsUtf8 = "mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot \u00e9t\u00e9 mot ";
  example.xmlText = u"<?xml version=\"1.0\"?><d>\u00e9t\u00e9</d>";
  example.xml = Utf16Le(example.xmlText);
  example.xmlUtf8 = "<?xml version=\"1.0\"?><d>\u00e9t\u00e9</d>";
  example.xmlCp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><d>\xE9t\xE9</d>";
  // Trailing zero units are dropped on export.
  if (example.xml.size() >= 0x40) std::abort();
  example.xml.resize(0x40, 0);
  if (example.stream.size() != 0x280) std::abort();

  const uint32_t targetSizes[3] = {0x9C, 0xA4, 0x52};
  std::vector<Bytes> blocks;
  for (uint32_t b = 0; b < 3; ++b) {
    const uint32_t size = b < 2 ? 0x100 : 0x80;
    Bytes block = CompressBlock(example.stream.data() + 0x100 * b, size);
    // Padding can only lengthen a block; shrinking it would cut off the end of its zlib stream.
    if (block.size() > targetSizes[b]) std::abort();
    block.resize(targetSizes[b], 0x5A);  // ignored: after the stream's end
    blocks.push_back(block);
  }
  PackageLayout layout;
  layout.blockSize = 0x100;
  layout.formatVersion = formatVersion;
  layout.stream = example.stream;
  layout.partSize = kExamplePartSizes;
  layout.xml = example.xml;
  example.built = WritePackageBlocks(layout, blocks);
  return example;
}

}  // namespace vorlex::testing
