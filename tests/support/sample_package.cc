/*
 * Fills a PackageLayout with a small fixed dictionary, and keeps beside it the texts an extraction
 * of it can be compared with. The stream is put together part by part, and the expected word text
 * grows in the same loop as the word records, so the two stay in step.
 */
#include "sample_package.h"

namespace vorlex::testing {

SamplePackage MakeSamplePackage() {
  SamplePackage sample;
  PackageLayout& layout = sample.layout;
  layout.blockSize = 0x400;
  const std::u16string xml =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      u"<dictionary name=\"Sample\" from=\"fr\" to=\"en\">\n"
      u"  <title>Petit dictionnaire fran\u00e7ais\u2013anglais</title>\n"
      u"</dictionary>\n";
  layout.xml = Utf16Le(xml);
  sample.xmlText = xml;
  sample.xmlUtf8 = Utf8(sample.XmlDeclaring(u"UTF-8"));

  // Part 0: an index of sorted little-endian offsets.
  Bytes index;
  // Gives 11, 48, 85 and so on up to 11074, in 1200 bytes.
  for (uint32_t i = 0; i < 300; ++i) PutLe32(index, index.size(), i * 37 + 11);
  // Part 1: a few bytes of plain data; part 2 is empty.
  const std::string notes = "sample notes: part one of the stream\n";
  // Part 3: the word list.
  Bytes words;
  const std::u16string entries[] = {
      u"abeille", u"bee",    u"\u00e9cole",  u"school", u"for\u00eat",
      u"forest",  u"gar\u00e7on", u"boy", u"\u0432\u043e\u0434\u0430 (ru)", u"water",
      u"\u00e9t\u00e9", u"summer"};
  for (int round = 0; round < 20; ++round) {
    for (const std::u16string& entry : entries) {
      AppendWordRecord(words, entry);
      sample.wordsUtf8 += Utf8(entry);
      sample.wordsText += entry;
    }
  }

  layout.stream = index;
  layout.stream.insert(layout.stream.end(), notes.begin(), notes.end());
  layout.stream.insert(layout.stream.end(), words.begin(), words.end());
  // Listed in the order the parts were appended: part 3 starts at 1200 + 37 + 0 = 1237.
  layout.partSize = {static_cast<uint32_t>(index.size()),
                     static_cast<uint32_t>(notes.size()), 0,
                     static_cast<uint32_t>(words.size())};
  return sample;
}

std::u16string SamplePackage::XmlDeclaring(const std::u16string& label) const {
  std::u16string text = xmlText;
  const std::u16string stored = u"UTF-16";
  // Only the first "UTF-16" is replaced, the one in the XML declaration. The text must contain it,
  // as replace throws for a position that find did not find.
  text.replace(text.find(stored), stored.size(), label);
  return text;
}

}  // namespace vorlex::testing
