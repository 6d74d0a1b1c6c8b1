// The converter against the C library's own conversion, character by
// character over the whole BMP, for the sets of the locales the tests make
// and a few whose tables hold surprises; then texts of several characters,
// and runs of the binary in those locales.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "package_writer.h"
#include "platform/platform.h"
#include "platform/text_converter.h"
#include "system/posix/iconv_converter.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

// glibc's conversion of whole texts, the reference for each set.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // From the initial state, shifted back at the end; nothing when iconv
  // refuses any of it.
  std::optional<std::string> operator()(const std::string& text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 8 + 32, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* next = out.data();
    size_t left = out.size();
    if (iconv(cd_, &in, &inLeft, &next, &left) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &next, &left) == static_cast<size_t>(-1)) {
      return std::nullopt;
    }
    out.resize(out.size() - left);
    return out;
  }

 private:
  iconv_t cd_;
};

std::string Utf32(char32_t c) { return std::string(reinterpret_cast<const char*>(&c), 4); }

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What a character must become: glibc's bytes when it has the character
// and they keep controls to controls, else the fallback.
class Reference {
 public:
  explicit Reference(const char* charset)
      : write_(charset, "UTF-32LE"), read_("UTF-32LE", charset) {}
  bool ok() const { return write_.ok() && read_.ok(); }

  std::optional<std::string> Has(char32_t c) {
    const std::optional<std::string> bytes = write_(Utf32(c));
    if (!bytes || bytes->empty() || !KeepsControls(c, *bytes)) return std::nullopt;
    return bytes;
  }

  std::string Expected(char32_t c) {
    if (std::optional<std::string> bytes = Has(c)) return *bytes;
    UChar decomposition[8];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = unorm2_getDecomposition(unorm2_getNFKDInstance(&error),
                                                   static_cast<UChar32>(c), decomposition, 8,
                                                   &error);
    if (U_SUCCESS(error) && length > 0) {
      UChar32 base = decomposition[0];
      if (U16_IS_LEAD(base) && length > 1) base = U16_GET_SUPPLEMENTARY(base, decomposition[1]);
      if (static_cast<char32_t>(base) != c) {
        if (std::optional<std::string> bytes = Has(static_cast<char32_t>(base))) return *bytes;
      }
    }
    return "?";
  }

  // Nothing in bytes reads as a control other than c: not as a whole, and
  // no C0 or DEL byte that the set lends to another character.
  bool KeepsControls(char32_t c, const std::string& bytes) {
    if (const std::optional<std::string> read = read_(bytes)) {
      for (size_t i = 0; i + 4 <= read->size(); i += 4) {
        char32_t r;
        std::memcpy(&r, read->data() + i, 4);
        if (IsControl(r) && r != c) return false;
      }
    }
    for (const unsigned char b : bytes) {
      if (b >= 0x20 && b != 0x7F) continue;
      const std::optional<std::string> alone = read_(std::string(1, static_cast<char>(b)));
      if (alone && *alone != Utf32(b)) return false;
    }
    return true;
  }

 private:
  Iconv write_;
  Iconv read_;
};

std::string Convert(IconvConverter& page, const std::u16string& text) {
  const Bytes units = Utf16Le(text);
  std::string out(text.size() * page.MaxBytesPerUnit(), '\0');
  const int length = page.Convert(units.data(), static_cast<int>(text.size()), out.data(),
                                  static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(length));
  return out;
}

std::u16string Utf16(char32_t c) {
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  return {static_cast<char16_t>(0xD7C0 + (c >> 10)), static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
}

struct CharsetCase {
  const char* name;
  uint32_t maxBytesPerUnit;
};

// The locales' sets, then sets with one character to several bytes of a
// single-byte set (CP1258, TCVN, CP1255), letters on C0 bytes (TCVN,
// VISCII) and shift sequences (ISO-2022-JP, UTF-7).
const CharsetCase kCharsets[] = {
    {"TIS-620", 1},  {"SHIFT_JIS", 2}, {"EUC-JP", 3}, {"EUC-KR", 2},  {"BIG5-HKSCS", 2},
    {"GB18030", 4},  {"KOI8-R", 1},    {"CP1251", 1}, {"ISO-8859-1", 1}, {"ARMSCII-8", 1},
    {"CP1258", 2},   {"TCVN", 2},      {"CP1255", 3}, {"VISCII", 1}, {"ISO-2022-JP", 8},
    {"UTF-7", 5},    {"UTF-8", 3},
};

TEST(CharsetConversion, EveryCharacterIsGlibcsOrItsFallback) {
  // Outside the BMP: emoji, the CJK extension B that HKSCS and GB18030
  // hold, and the tags glibc drops.
  std::vector<char32_t> characters;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) characters.push_back(c);
  }
  for (char32_t c = 0x1F600; c < 0x1F650; ++c) characters.push_back(c);
  for (char32_t c = 0x20000; c < 0x20400; ++c) characters.push_back(c);
  for (char32_t c = 0xE0000; c < 0xE0080; ++c) characters.push_back(c);

  for (const CharsetCase& charset : kCharsets) {
    SCOPED_TRACE(charset.name);
    IconvConverter page(charset.name);
    Reference reference(charset.name);
    ASSERT_TRUE(page.ok());
    ASSERT_TRUE(reference.ok());
    EXPECT_EQ(page.MaxBytesPerUnit(), charset.maxBytesPerUnit);
    int wrong = 0, tooLong = 0, controls = 0;
    for (const char32_t c : characters) {
      const std::u16string text = Utf16(c);
      const std::string got = Convert(page, text);
      const std::string expected = reference.Expected(c);
      if (got != expected && ++wrong <= 5) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": " << Hex(got)
                      << "instead of " << Hex(expected);
      }
      if (got.size() > page.MaxBytesPerUnit() * text.size() && ++tooLong <= 5) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << " takes " << got.size()
                      << " bytes";
      }
      if (!reference.KeepsControls(c, got) && ++controls <= 5) {
        ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << " gives a control: "
                      << Hex(got);
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(tooLong, 0);
    EXPECT_EQ(controls, 0);
  }
}

TEST(CharsetConversion, ConvertsTextsOfSeveralCharacters) {
  const struct {
    const char* charset;
    std::u16string text;
    std::string expected;
  } cases[] = {
      {"ISO-8859-1", u"e\u0301t\u00e9", "\xE9t\xE9"},
      {"ISO-8859-1", u"e\u0323", "e?"},                    // no e with dot below
      {"ISO-8859-1", u"a\u0308\u0301", "\xE4?"},           // the second mark stays apart
      {"CP1251", u"\u0438\u0306", "\xE9"},                  // й
      {"KOI8-R", u"\u0435\u0308\u0436", "\xA3\xD6"},        // ёж
      {"TIS-620", u"\u0e01\u0e34", "\xA1\xD4"},             // a Thai vowel sign stays a sign
      {"TIS-620", u"a\u2190b\u266a\u2302\u2500\u20ac", "a?b????"},
      {"SHIFT_JIS", u"\u304b\u3099", "\x82\xAA"},           // が
      {"SHIFT_JIS", u"\u00a3\u00a2\u00ac\u2116", "\x81\x92\x81\x91\x81\xCAN"},
      {"SHIFT_JIS", u"\u007f\u001a\u001c", "\x7F\x1A\x1C"},
      {"EUC-KR", u"\u20ac\u00ae", "\xA2\xE6\xA2\xE7"},
      {"EUC-KR", u"e\u0301", "e?"},
      {"GB18030", std::u16string{0xDC00, u'a'}, "\x84\x31\xA4\x37" "a"},  // U+FFFD
      {"TIS-620", std::u16string{0xD800}, "?"},
      {"ARMSCII-8", u"plain", "plain"},
      {"CP1258", u"\u1ebf", "\xEA\xEC"},                    // ế as ê and its tone mark
      {"TCVN", u"\u00da", "U"},                             // TCVN's Ú is the byte 01
      {"ISO-2022-JP", u"\u65e5a\u65e5", "\x1B$BF|\x1B(Ba\x1B$BF|\x1B(B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + ": " + Utf8(c.text));
    IconvConverter page(c.charset);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(Hex(Convert(page, c.text)), Hex(c.expected));
  }
}

TEST(CharsetConversion, OpensWhatIconvKnowsByAnyOfItsNames) {
  const struct {
    const char* name;
    bool known;
  } cases[] = {
      {"koi8-r", true}, {"armscii-8", true}, {"windows-1252", true}, {"utf8", true},
      {"SJIS", true},   {"no-such-set", false}, {"", false}, {"UTF-8//TRANSLIT", false},
      {"CP1252//IGNORE", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IconvConverter(c.name).ok(), c.known) << c.name;
  }
}

// Converters are values: two of one platform, used by turns, each keep to
// their own set, and a name the system does not know opens none.
TEST(CharsetConversion, EachConverterOfOnePlatformKeepsToItsOwnSet) {
  Platform& platform = SystemPlatform();
  std::unique_ptr<TextConverter> utf8;
  std::unique_ptr<TextConverter> cyrillic;
  ASSERT_TRUE(platform.OpenConverter("UTF-8", utf8).ok());
  ASSERT_TRUE(platform.OpenConverter("CP1251", cyrillic).ok());
  const Bytes text = Utf16Le(u"\u0432\u00e9");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    char out[16];
    size_t written = 0;
    size_t replaced = 99;
    ASSERT_TRUE(utf8->ConvertText(text.data(), 2, out, sizeof out, written, replaced).ok());
    EXPECT_EQ(Hex(std::string(out, written)), Hex("\xD0\xB2\xC3\xA9"));
    EXPECT_EQ(replaced, 0u);
    ASSERT_TRUE(cyrillic->ConvertText(text.data(), 2, out, sizeof out, written, replaced).ok());
    EXPECT_EQ(Hex(std::string(out, written)), Hex("\xE2" "e"));
    EXPECT_EQ(replaced, 1u);
  }
  EXPECT_EQ(utf8->XmlCharsetName(), "UTF-8");
  EXPECT_EQ(cyrillic->XmlCharsetName(), "windows-1251");
  EXPECT_EQ(utf8->MaxBytesPerUnit(), 3u);
  EXPECT_EQ(cyrillic->MaxBytesPerUnit(), 1u);
  EXPECT_TRUE(utf8->ConvertsToUtf8());
  EXPECT_FALSE(cyrillic->ConvertsToUtf8());
  for (const char* unknown : {"no-such-set", "UTF-8//TRANSLIT"}) {
    std::unique_ptr<TextConverter> none;
    EXPECT_FALSE(platform.OpenConverter(unknown, none).ok()) << unknown;
    EXPECT_EQ(none, nullptr) << unknown;
  }
}

// A package with the XML section and a word list of the given texts.
Bytes Package(const std::u16string& xml, std::initializer_list<std::u16string> words) {
  Bytes wordList;
  for (const std::u16string& word : words) AppendWordRecord(wordList, word);
  PackageLayout layout;
  layout.blockSize = 0x10000;
  layout.stream = wordList;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(wordList.size())};
  layout.xml = Utf16Le(xml);
  layout.xmlAfterDirectory = true;
  return WritePackage(layout).bytes;
}

TEST(CharsetConversion, RunsInLocalesWhoseSetIcuLacks) {
  const struct {
    const char* locale;
    std::u16string word;
    std::string xml, wordList;
  } cases[] = {
      {"hy_AM.ARMSCII-8", u"ab", "<?xml version=\"1.0\" encoding=\"ARMSCII-8\"?><d>x</d>", "ab"},
      {"th_TH.TIS-620", u"a\u2190\u0e01",
       "<?xml version=\"1.0\" encoding=\"TIS-620\"?><d>x</d>", "a?\xA1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "w.dic", AsString(Package(u"<d>x</d>", {c.word})));
    const BinaryRun run = RunBinary(VORLEX_BINARY, {"w.dic"}, temp.path(), {.locale = c.locale});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFileBytes(temp.path() / "w" / "w.xml"), c.xml);
    EXPECT_EQ(Hex(ReadFileBytes(temp.path() / "w" / "w.da3")), Hex(c.wordList));
  }
}

}  // namespace
}  // namespace vorlex::testing
