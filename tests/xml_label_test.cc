// Relabelling the converted XML description, checked byte for byte and by
// reading the result with libxml2; character sets are converted with glibc's
// iconv, the names are those of ICU and of the Windows code pages.
#include "text/xml_label.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "system/posix/iconv_converter.h"
#include "system/posix/charset_label.h"
#include "base/code_page_label.h"
#include "xml_reader.h"

namespace vorlex {
namespace {

using testing::ReadXml;

// The bytes of text in character set `to`, or nullopt when iconv cannot
// convert all of it.
std::optional<std::string> Iconv(std::string_view text, const char* from, const char* to) {
  // iconv_open takes the target set first, the reverse of this helper's argument order.
  const iconv_t converter = iconv_open(to, from);
  // Failure comes back as -1 cast to iconv_t, not as null; a set name that iconv does not know
  // ends here as nullopt.
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // Four output bytes per input byte plus 16 leaves ample room, since a full buffer would also
  // make iconv return -1 and look like unconvertible text. "ab" gets 24 bytes and needs 4 in
  // UTF-16LE.
  std::string out(text.size() * 4 + 16, '\0');
  // iconv wants a non-const pointer that it can advance; it does not write to the text itself.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* next = out.data();
  size_t outLeft = out.size();
  const size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
  iconv_close(converter);
  // On success the result is a count of irreversible conversions, so only -1 means failure. That
  // includes a character the target set lacks and a sequence cut off at the end of the text.
  if (result == static_cast<size_t>(-1)) return std::nullopt;
  // iconv has lowered outLeft by what it wrote: for "ab" in UTF-16LE it drops from 24 to 20, and 4
  // bytes are kept.
  out.resize(out.size() - outLeft);
  return out;
}

// Writes what RelabelXml asks for: the head, then the rest unchanged.
std::string Relabel(const std::string& converted, std::string_view label, bool utf8) {
  const XmlLabel relabel = RelabelXml(converted.data(), converted.size(), label, utf8);
  // substr below throws if consumed lies past the end, so this check names the cause first.
  EXPECT_LE(relabel.consumed, converted.size());
  // The head may outgrow the bytes it replaces by no more than XmlLabelGrowth allows for the
  // label's length. A section without a declaration gains all 45 bytes of the windows-1251 one, so
  // the bound for a 12-character label must be at least 45.
  EXPECT_LE(relabel.head.size(), relabel.consumed + XmlLabelGrowth(label.size()));
  return relabel.head + converted.substr(relabel.consumed);
}

// Cyrillic, so that a wrong label shows: in windows-1251 the first two letters are CF F0, which is
// not valid UTF-8.
constexpr char kText[] = "Привет, мир";
const std::string kBody = std::string("<a>") + kText + "</a>";

// One section with the exact file expected for each of the two targets. The strings stay in UTF-8
// for legibility and go through Iconv before they are compared, so asCp1251 may hold only
// characters that windows-1251 has.
struct Shape {
  const char* name;
  std::string section;  // as UTF-8; the package holds it as UTF-16LE
  std::string asUtf8;   // the file in UTF-8
  std::string asCp1251;  // the file in windows-1251, written here as UTF-8
  bool readable;        // whether libxml2 reads kText from it
};

// Takes each shape through the same steps: encode as UTF-16LE, skip what XmlSectionSkip says,
// convert to the target, relabel, then compare bytes and parse. For UTF-8 the table expects a
// byte-order mark to stay and only an existing encoding value to change. For windows-1251 the mark
// goes, and a missing encoding or a whole missing declaration is added. A declaration that is not
// properly closed comes out unchanged for both.
TEST(XmlLabel, RelabelsEachShapeOfDeclaration) {
  // Serves both as the rewritten form of a plain declaration and as the one put before a section
  // that has none.
  const std::string declaration1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  // The expected strings also pin details: the quote style and white space of the source survive,
  // an added encoding goes before standalone, and an encoding that appears after the declaration
  // is left alone. "<?xml-stylesheet" must not be taken for a declaration although it starts with
  // the same five characters.
  const Shape shapes[] = {
      {"byte-order mark and encoding",
       "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + kBody,
       "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kBody, declaration1251 + kBody,
       true},
      {"single quotes", "<?xml version='1.0' encoding='UTF-16'?>" + kBody,
       "<?xml version='1.0' encoding='UTF-8'?>" + kBody,
       "<?xml version='1.0' encoding='windows-1251'?>" + kBody, true},
      {"encoding before standalone",
       "<?xml version=\"1.0\" encoding=\"utf-16\" standalone=\"yes\"?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>" + kBody, true},
      {"standalone without encoding", "<?xml version=\"1.0\" standalone=\"yes\"?>" + kBody,
       "<?xml version=\"1.0\" standalone=\"yes\"?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>" + kBody, true},
      {"version only", "<?xml version=\"1.0\"?>\n" + kBody, "<?xml version=\"1.0\"?>\n" + kBody,
       declaration1251 + "\n" + kBody, true},
      {"neither version nor encoding", "<?xml standalone=\"no\"?>" + kBody,
       "<?xml standalone=\"no\"?>" + kBody,
       "<?xml encoding=\"windows-1251\" standalone=\"no\"?>" + kBody, false},
      {"byte-order mark without declaration", "\uFEFF" + kBody, "\uFEFF" + kBody,
       declaration1251 + kBody, true},
      {"no declaration", kBody, kBody, declaration1251 + kBody, true},
      {"another processing instruction first", "<?xml-stylesheet href=\"a\"?>" + kBody,
       "<?xml-stylesheet href=\"a\"?>" + kBody,
       declaration1251 + "<?xml-stylesheet href=\"a\"?>" + kBody, true},
      {"encoding again in the document",
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><?p encoding=\"UTF-16\"?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?p encoding=\"UTF-16\"?>" + kBody,
       declaration1251 + "<?p encoding=\"UTF-16\"?>" + kBody, true},
      {"encoding only in the document",
       "<?xml version=\"1.0\"?><a encoding=\"UTF-16\">" + std::string(kText) + "</a>",
       "<?xml version=\"1.0\"?><a encoding=\"UTF-16\">" + std::string(kText) + "</a>",
       declaration1251 + "<a encoding=\"UTF-16\">" + kText + "</a>", true},
      {"white space around =", "<?xml version = \"1.0\" encoding =\t'UTF-16' ?>" + kBody,
       "<?xml version = \"1.0\" encoding =\t'UTF-8' ?>" + kBody,
       "<?xml version = \"1.0\" encoding =\t'windows-1251' ?>" + kBody, true},
      {"tab and line breaks", "<?xml\tversion=\"1.0\"\r\nencoding=\"UTF-16\"?>\r\n" + kBody,
       "<?xml\tversion=\"1.0\"\r\nencoding=\"UTF-8\"?>\r\n" + kBody,
       "<?xml\tversion=\"1.0\"\r\nencoding=\"windows-1251\"?>\r\n" + kBody, true},
      {"no end of declaration", "<?xml version=\"1.0\" encoding=\"UTF-16\"" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-16\"" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-16\"" + kBody, false},
      {"unterminated value", "<?xml version=\"1.0\" encoding=\"UTF-16?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-16?>" + kBody,
       "<?xml version=\"1.0\" encoding=\"UTF-16?>" + kBody, false},
      {"empty", "", "", "", false},
  };
  // iconvName is what glibc converts with and label is what goes into the declaration; they differ
  // for CP1251 and windows-1251.
  const struct {
    const char* iconvName;
    const char* label;
    bool utf8;
    // Selects the column of Shape that holds this target's expected file.
    std::string Shape::*expected;
  } targets[] = {
      {"UTF-8", "UTF-8", true, &Shape::asUtf8},
      {"CP1251", "windows-1251", false, &Shape::asCp1251},
  };
  for (const auto& target : targets) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(target.label) + ": " + shape.name);
      const std::optional<std::string> section = Iconv(shape.section, "UTF-8", "UTF-16LE");
      ASSERT_TRUE(section);
      // The skip is counted in bytes of the UTF-16LE section and must be applied before
      // conversion: windows-1251 has no U+FEFF, so a mark left in place would make Iconv fail.
      const size_t skip = XmlSectionSkip(section->data(), section->size(), target.utf8);
      const std::optional<std::string> converted =
          Iconv(std::string_view(*section).substr(skip), "UTF-16LE", target.iconvName);
      ASSERT_TRUE(converted) << "the section does not convert";
      const std::string file = Relabel(*converted, target.label, target.utf8);

      // Iconv returns an optional, so an expected text that does not convert fails the comparison
      // instead of passing unnoticed.
      EXPECT_EQ(file, Iconv(shape.*target.expected, "UTF-8", target.iconvName));
      if (shape.readable) {
        EXPECT_EQ(ReadXml(file), kText);
      } else {
        // The parse has to fail outright; reading some other text would not do.
        EXPECT_EQ(ReadXml(file), std::nullopt);
      }
    }
  }
}

TEST(XmlLabel, SkipsOnlyAByteOrderMarkOutsideUtf8) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes: "\xFF\xFE<\0"s is 4 bytes long, while a plain C string
  // would end at the zero after 3.
  const struct {
    std::string section;
    // Bytes to skip when the target is not UTF-8: 2 for a complete FF FE, otherwise 0, also when
    // only half a mark is there.
    size_t outsideUtf8;
  } cases[] = {
      {"\xFF\xFE<\0"s, 2},
      {"\xFF\xFE"s, 2},
      {"\xFE\xFF\0<"s, 0},  // big-endian order: not this section's mark
      {"\xFF"s, 0},
      {""s, 0},
      {"<\0?\0"s, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.section));
    EXPECT_EQ(XmlSectionSkip(c.section.data(), c.section.size(), false), c.outsideUtf8);
    // A UTF-8 file can carry the mark, so nothing is skipped even when the section starts with FF
    // FE.
    EXPECT_EQ(XmlSectionSkip(c.section.data(), c.section.size(), true), 0u);
  }
}

// Every cut of a declaration, in a buffer of exactly its size, so that a read
// past the end shows under AddressSanitizer.
TEST(XmlLabel, ReadsNoFurtherThanTheTextAtAnyCut) {
  // Between them the texts hold a UTF-8 byte-order mark, both quote styles, spaces around the
  // equals sign and a value whose quote never closes.
  const std::string texts[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding='UTF-16' standalone=\"no\"?><a/>",
      "<?xml version = \"1.0\"?>",
      "<?xml version=\"1.0\" encoding=\"UTF-16?>",
  };
  for (const std::string& text : texts) {
    // The bound is inclusive, so the empty and the uncut text are both tried: the second text, 23
    // bytes long, gives 24 cuts.
    for (size_t size = 0; size <= text.size(); ++size) {
      SCOPED_TRACE(text.substr(0, size));
      for (const bool utf8 : {true, false}) {
        // At size 0 this still yields a non-null pointer, but no byte behind it may be read.
        const std::unique_ptr<char[]> cut(new char[size]);
        std::copy_n(text.data(), size, cut.get());
        const XmlLabel relabel = RelabelXml(cut.get(), size, "KOI8-R", utf8);
        EXPECT_LE(relabel.consumed, size);
        // 6 is the length of "KOI8-R"; the two must change together.
        EXPECT_LE(relabel.head.size(), relabel.consumed + XmlLabelGrowth(6));
      }
    }
  }
}

// name goes to CharsetLabel and also to IconvConverter, so a label is tested against bytes really
// written in that set.
struct LabelCase {
  const char* name;
  const char* label;
  const char* sample;  // UTF-8 text the set holds; nullptr: iconv has no such set
};

// Writes sample in the set as vorlex does and reads it back with
// libxml2 under the label.
std::optional<std::string> ReadBackUnderLabel(const char* charsetName, const char* label,
                                              const std::string& sample) {
  const std::optional<std::string> units = Iconv(sample, "UTF-8", "UTF-16LE");
  IconvConverter page(charsetName);
  // Returns nullopt for a set that cannot be opened, which the caller's comparison with the sample
  // then reports as a failure.
  if (!units || !page.ok()) return std::nullopt;
  const int unitCount = static_cast<int>(units->size() / 2);
  // Sized for the worst case: "Grüße €" is 14 bytes of UTF-16LE, so 7 units times MaxBytesPerUnit.
  // The buffer is cut to the length Convert reports afterwards.
  std::string converted(units->size() / 2 * page.MaxBytesPerUnit(), '\0');
  const int length = page.Convert(units->data(), unitCount, converted.data(),
                                  static_cast<int>(converted.size()));
  converted.resize(static_cast<size_t>(length));
  // With no byte-order mark in front, the label alone tells libxml2 how to decode the bytes. Plain
  // ASCII markup can be joined to them because the sets tried here encode these characters as
  // ASCII does.
  return ReadXml(std::string("<?xml version=\"1.0\" encoding=\"") + label + "\"?><a>" +
                 converted + "</a>");
}

TEST(CharsetLabel, GivesNamesXmlReadersKnowForLocaleCharsets) {
  // Several sets appear under two spellings that must lead to one label. ANSI_X3.4-1968 is glibc's
  // name for the character set of the C locale.
  const LabelCase cases[] = {
      {"UTF-8", "UTF-8", "Grüße, мир, 日本"},
      {"ISO-8859-1", "ISO-8859-1", "Grüße"},
      {"KOI8-R", "KOI8-R", "Привет"},
      {"CP1251", "windows-1251", "Привет"},
      {"windows-1251", "windows-1251", "Привет"},
      {"CP1252", "windows-1252", "Grüße €"},  // € is 0x80 here, not in ISO-8859-1
      {"windows-1252", "windows-1252", "Grüße €"},
      {"SHIFT_JIS", "Shift_JIS", "日本語のテキスト"},
      {"Shift_JIS", "Shift_JIS", "日本語のテキスト"},
      {"EUC-JP", "EUC-JP", "日本語のテキスト"},
      {"EUC-KR", "EUC-KR", "한국어"},
      {"GB18030", "GB18030", "中文 €"},
      {"BIG5-HKSCS", "Big5-HKSCS", "中文"},
      {"TIS-620", "TIS-620", "ภาษาไทย"},
      {"ANSI_X3.4-1968", "US-ASCII", "plain"},
      // Sets ICU lacks keep the name iconv has, which libxml2 reads with iconv.
      {"ARMSCII-8", "ARMSCII-8", "Բարեւ"},
      {"TCVN", "TCVN", "Tiếng Việt"},
      {"no-such-set", "no-such-set", nullptr},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CharsetLabel(c.name), c.label);
    // Without a sample only the label is checked: an unknown name must come back unchanged.
    if (c.sample != nullptr) {
      EXPECT_EQ(ReadBackUnderLabel(c.name, c.label, c.sample), c.sample);
    }
  }
}

// Works like the charset test but starts from code page numbers and writes the sample with glibc's
// iconv directly. Some labels name a set other than the one converted with, such as EUC-KR for
// CP949, so a sample needs characters that both encode alike.
TEST(CodePageLabel, GivesNamesXmlReadersKnowForWindowsCodePages) {
  const struct {
    unsigned codePage;
    const char* label;
    const char* iconvName;  // the code page as glibc knows it
    const char* sample;
  } cases[] = {
      {65001, "UTF-8", "UTF-8", "Grüße, мир"},
      {1250, "windows-1250", "CP1250", "Łódź"},
      {1251, "windows-1251", "CP1251", "Привет"},
      {1252, "windows-1252", "CP1252", "Grüße €"},
      {1253, "windows-1253", "CP1253", "Ελληνικά"},
      {1258, "windows-1258", "CP1258", "Tiếng"},
      {874, "windows-874", "CP874", "ภาษาไทย"},
      {932, "Shift_JIS", "CP932", "日本語"},
      {936, "GBK", "CP936", "中文"},
      {949, "EUC-KR", "CP949", "한국어"},
      {950, "Big5", "CP950", "中文"},
      {20866, "KOI8-R", "KOI8-R", "Привет"},
      {21866, "KOI8-U", "KOI8-U", "Привіт"},
      {20932, "EUC-JP", "EUC-JP", "日本語"},
      {51932, "EUC-JP", "EUC-JP", "日本語"},
      {54936, "GB18030", "GB18030", "中文"},
      {28591, "ISO-8859-1", "ISO-8859-1", "Grüße"},
      {28595, "ISO-8859-5", "ISO-8859-5", "Привет"},
      {28599, "ISO-8859-9", "ISO-8859-9", "Türkçe"},
      {28605, "ISO-8859-15", "ISO-8859-15", "€"},
      {20127, "US-ASCII", "US-ASCII", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(CodePageLabel(c.codePage), c.label);
    const std::optional<std::string> bytes = Iconv(c.sample, "UTF-8", c.iconvName);
    // Stops before the dereference below if glibc lacks the set or the sample does not fit it.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ReadXml(std::string("<?xml version=\"1.0\" encoding=\"") + c.label + "\"?><a>" +
                      *bytes + "</a>"),
              c.sample);
  }
  // A number without a name of its own falls back to "windows-" and the number.
  EXPECT_EQ(CodePageLabel(37), "windows-37");
}

}  // namespace
}  // namespace vorlex
