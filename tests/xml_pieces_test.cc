// The XML section read and converted in pieces: the cuts between them never
// change the converted text.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>

#include "memory_platform.h"
#include "package_writer.h"
#include "text/convert_wide.h"

namespace vorlex::testing {
namespace {

// Text that puts every kind of neighbour on each side of a cut: markup,
// letters and their marks (e + acute, и + breve, か + handakuten, Ê + macron,
// which Big5-HKSCS writes as one), tone letters that EUC-JISX0213 pairs,
// CJK, Hangul, Thai, surrogate pairs, lone surrogates and a zero unit.
std::u16string MixedText() {
  std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a b='\u00e9'>e\u0301 \u0438\u0306\u0439"
      u"\u65e5\u672c\u8a9e\ud55c\uad6d\uc5b4\u304b\u309a\u02e9\u02e5\u00ca\u0304\u00ea\u030c"
      u"\U0001F600\U00020000\u0e01\u0e34a\u0308\u0301Z\u0301\u0410\u0411\u0300";
  text += std::u16string{0xD800, u'x', 0xDC00, 0xDBFF, 0, u'q'};
  text += u"\u4e00\u0301\uac00\u0301\u00e0</a>";
  return text;
}

// What the platform makes of the units, as they are: no bytes dropped.
std::string ConvertUnits(Platform& platform, const unsigned char* units, size_t count) {
  std::string out(count * platform.MaxBytesPerUnit() * 2 + 16, '\0');
  size_t written = 0;
  EXPECT_TRUE(platform.ConvertText(units, count, out.data(), out.size(), written).ok());
  out.resize(written);
  return out;
}

// Any unit before which a piece may end can never compose with the units
// before it, and a surrogate pair stays whole.
TEST(XmlPieces, EndsOnlyBeforeUnitsThatNothingComposesWith) {
  int cuts = 0;
  for (char32_t u = 0; u <= 0xFFFF; ++u) {
    const Bytes text = Utf16Le(std::u16string{u'\u0301', static_cast<char16_t>(u), u'\u0301'});
    if (WidePieceLength(text.data(), 3) != 1) continue;
    ++cuts;
    EXPECT_FALSE(u >= 0xD800 && u <= 0xDFFF) << std::hex << static_cast<uint32_t>(u);
    EXPECT_EQ(u_getIntPropertyValue(static_cast<UChar32>(u), UCHAR_NFC_QUICK_CHECK), UNORM_YES)
        << std::hex << static_cast<uint32_t>(u);
    EXPECT_EQ(u_getCombiningClass(static_cast<UChar32>(u)), 0) << std::hex << static_cast<uint32_t>(u);
  }
  // Markup, Latin, Cyrillic, CJK and Hangul at least.
  EXPECT_GT(cuts, 0x5000);
  const struct {
    std::u16string text;
    size_t length;
  } cases[] = {
      {u"\u3042\u3044\u3046\u3048", 4},                // no such unit: the whole piece
      {std::u16string{0x3042, 0x3044, 0x3046, 0xD83D}, 3},  // short of the lead surrogate
      {u"\u3042\u3044\U0001F600", 4},                      // the pair ends the piece
      {u"\u3042a\u3044b\u3046", 3},                    // before the last ASCII
      {u"ab\u0301", 1},                                // never before the mark
  };
  for (const auto& c : cases) {
    const Bytes text = Utf16Le(c.text);
    EXPECT_EQ(WidePieceLength(text.data(), c.text.size()), c.length) << Utf8(c.text.substr(0, 1));
  }
}

// Text cut where a piece may end converts, piece by piece, to the bytes it
// converts to whole: every such cut of a text that puts every kind of
// neighbour next to one, in sets that compose, substitute, pair tone
// letters and write several bytes per unit.
TEST(XmlPieces, EveryCutConvertsLikeTheWholeText) {
  const std::u16string mixed = MixedText();
  const Bytes text = Utf16Le(mixed);
  const size_t count = mixed.size();
  for (const char* charset : {"UTF-8", "CP1251", "ISO-8859-1", "CP1258", "TCVN", "SHIFT_JIS",
                              "EUC-JISX0213", "BIG5-HKSCS", "GB18030", "EUC-KR", "TIS-620"}) {
    SCOPED_TRACE(charset);
    MemoryPlatform platform;
    platform.SetCharset(charset);
    ASSERT_TRUE(platform.ConvertsInPieces());
    const std::string whole = ConvertUnits(platform, text.data(), count);
    int cuts = 0;
    for (size_t end = 2; end <= count; ++end) {
      const size_t cut = WidePieceLength(text.data(), end);
      if (cut == end) continue;
      ++cuts;
      EXPECT_EQ(ConvertUnits(platform, text.data(), cut) +
                    ConvertUnits(platform, text.data() + 2 * cut, count - cut),
                whole)
          << "cut before unit " << cut;
    }
    EXPECT_GT(cuts, 50);
  }
}

// Sets that write a character differently after another, or mark the start
// of each text, are converted in one piece.
TEST(XmlPieces, KnowsWhichSetsKeepStateBetweenCharacters) {
  const struct {
    const char* charset;
    bool inPieces;
  } cases[] = {
      {"UTF-8", true},         {"CP1251", true},      {"GB18030", true},
      {"EUC-JISX0213", true},  {"BIG5-HKSCS", true},  {"CP1255", true},
      {"ISO-2022-JP", false},  {"ISO-2022-KR", false}, {"ISO-2022-CN", false},
      {"ISO-2022-JP-2", false}, {"UTF-7", false},     {"UTF-16", false},
      {"IBM930", false},
  };
  for (const auto& c : cases) {
    MemoryPlatform platform;
    platform.SetCharset(c.charset);
    EXPECT_EQ(platform.ConvertsInPieces(), c.inPieces) << c.charset;
  }
}

}  // namespace
}  // namespace vorlex::testing
