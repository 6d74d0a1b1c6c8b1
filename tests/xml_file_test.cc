// The XML file as XML tools read it: whatever the shape of the section's
// declaration and whatever the locale's character set, libxml2 reads the
// file vorlex writes and finds the source's text in it.
#include <gtest/gtest.h>

#include "package_writer.h"
#include "run_binary.h"
#include "xml_reader.h"

namespace vorlex::testing {
namespace {

// The shapes a section comes in, around the placeholder TEXT.
const char16_t* const kShapes[] = {
    u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>TEXT</a>",
    u"<?xml version='1.0' encoding='UTF-16' standalone='yes'?>\n<a>TEXT</a>",
    u"<?xml version=\"1.0\" encoding = \"utf-16\"?><a>TEXT</a>",
    u"<?xml version=\"1.0\"?><a>TEXT</a>",
    u"<?xml version=\"1.0\" standalone=\"no\"?>\r\n<a>TEXT</a>",
    u"\uFEFF<?xml version=\"1.0\"?><a>TEXT</a>",
    u"<a>TEXT</a>",
    u"\uFEFF<a>TEXT</a>",
    u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a note='encoding=\"UTF-16\"'>TEXT</a>",
};

std::u16string WithText(std::u16string shape, const std::u16string& text) {
  shape.replace(shape.find(u"TEXT"), 4, text);
  return shape;
}

// A package with nothing but the XML section.
Bytes XmlPackage(const std::u16string& xml) {
  PackageLayout layout;
  layout.xml = Utf16Le(xml);
  return WritePackage(layout).bytes;
}

struct Reader {
  const char* name;
  const VorlexRunner* runner;
  std::string locale;
  std::u16string text;  // text the locale's set holds
};

TEST(XmlFile, ParsesInEveryLocaleWithTheSourcesText) {
  std::vector<Reader> readers = {
      {"UTF-8", &NativeRunner(), "C.UTF-8", u"Привет, été, 日本"},
      {"windows-1251", &NativeRunner(), "ru_RU.CP1251", u"Привет, мир"},
      {"ISO-8859-1", &NativeRunner(), "fr_FR.ISO-8859-1", u"été, garçon"},
      {"KOI8-R", &NativeRunner(), "ru_RU.KOI8-R", u"Привет, мир"},
      {"TIS-620", &NativeRunner(), "th_TH.TIS-620", u"ภาษาไทย"},
      {"Shift_JIS", &NativeRunner(), "ja_JP.SHIFT_JIS", u"日本語のテキスト £"},
      {"EUC-JP", &NativeRunner(), "ja_JP.EUC-JP", u"日本語のテキスト"},
      {"EUC-KR", &NativeRunner(), "ko_KR.EUC-KR", u"한국어 €"},
      {"Big5-HKSCS", &NativeRunner(), "zh_HK.BIG5-HKSCS", u"中文"},
      {"GB18030", &NativeRunner(), "zh_CN.GB18030", u"中文 €"},
      {"ARMSCII-8", &NativeRunner(), "hy_AM.ARMSCII-8", u"Բարեւ"},
  };
  if (const VorlexRunner* wine = WineRunner()) {
    readers.push_back({"windows-1252 (wine)", wine, "C.UTF-8", u"été, garçon"});
  }
  for (const Reader& reader : readers) {
    for (const char16_t* shape : kShapes) {
      const std::u16string section = WithText(shape, reader.text);
      SCOPED_TRACE(std::string(reader.name) + ": " + Utf8(section));
      TemporaryDirectory temp;
      WriteFileBytes(temp.path() / "x.dic", AsString(XmlPackage(section)));
      const BinaryRun run = reader.runner->Run({"x.dic", "/raw"}, temp.path(),
                                               {.locale = reader.locale});
      ASSERT_EQ(run.status, 0) << run.output;
      const std::optional<std::string> text = ReadXml(ReadFileBytes(temp.path() / "x" / "x.xml"));
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, Utf8(reader.text));
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
