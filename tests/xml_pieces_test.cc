// The XML section read and converted in pieces: the cuts between them never
// change the converted text, the pieces never grow with the section, and a
// later piece that fails leaves no XML file behind.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "expect_released.h"
#include "expected_output.h"
#include "forwarding_converter.h"
#include "memory_run.h"
#include "output/destinations.h"
#include "package_writer.h"
#include "text/convert_wide.h"
#include "engine/xml_export.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

// The memory platform, noting the longest text a conversion by any of its
// converters was given.
class WatchedPlatform final : public MemoryPlatform {
 public:
  Status OpenConverter(const std::string& name,
                       std::unique_ptr<TextConverter>& converter) override {
    std::unique_ptr<TextConverter> opened;
    const Status status = MemoryPlatform::OpenConverter(name, opened);
    if (status.ok()) converter = std::make_unique<Watched>(std::move(opened), longestText);
    return status;
  }
  size_t longestText = 0;

 private:
  class Watched final : public ForwardingConverter {
   public:
    Watched(std::unique_ptr<TextConverter> converter, size_t& longest)
        : ForwardingConverter(std::move(converter)), longest_(longest) {}
    Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                       size_t& written, size_t& replaced) override {
      longest_ = std::max(longest_, unitCount);
      return ForwardingConverter::ConvertText(utf16le, unitCount, out, capacity, written,
                                              replaced);
    }

   private:
    size_t& longest_;
  };
};

// Text that puts every kind of neighbour on each side of a cut: markup,
// letters and their marks (e + acute, и + breve, α + acute, か + handakuten,
// Ê + macron, which Big5-HKSCS writes as one), tone letters that
// EUC-JISX0213 pairs, CJK, Hangul, Thai, surrogate pairs, lone surrogates
// and a zero unit.
std::u16string MixedText() {
  std::u16string text =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a b='\u00e9'>e\u0301 \u0438\u0306\u0439"
      u"\u65e5\u672c\u8a9e\ud55c\uad6d\uc5b4\u304b\u309a\u02e9\u02e5\u00ca\u0304\u00ea\u030c"
      u"\U0001F600\U00020000\u0e01\u0e34a\u0308\u0301Z\u0301\u0410\u0411\u0300"
      u"\u0386\u03b1\u0301\u03c9\u30ab\u3099\u30a2";
  text += std::u16string{0xD800, u'x', 0xDC00, 0xDBFF, 0, u'q'};
  text += u"\u4e00\u0301\uac00\u0301\u00e0</a>";
  return text;
}

// What the converter makes of the units, as they are: no bytes dropped.
std::string ConvertUnits(TextConverter& converter, const unsigned char* units, size_t count) {
  std::string out(count * converter.MaxBytesPerUnit() * 2 + 16, '\0');
  size_t written = 0;
  size_t replaced = 0;
  EXPECT_TRUE(converter.ConvertText(units, count, out.data(), out.size(), written, replaced).ok());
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
  // Markup, Latin, Greek, Cyrillic, kana, CJK and Hangul at least.
  EXPECT_GT(cuts, 0x5000);
  const struct {
    std::u16string text;
    size_t length;
  } cases[] = {
      {u"\u0e01\u0e02\u0e04\u0e07", 4},                // no such unit: the whole piece
      {std::u16string{0x0E01, 0x0E02, 0x0E04, 0xD83D}, 3},  // short of the lead surrogate
      {u"\u0e01\u0e02\U0001F600", 4},                      // the pair ends the piece
      {u"\u0e01a\u0e02b\u0e04", 3},                    // before the last ASCII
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
    const std::unique_ptr<TextConverter> converter = platform.LocaleConverter();
    ASSERT_TRUE(converter->ConvertsInPieces());
    const std::string whole = ConvertUnits(*converter, text.data(), count);
    int cuts = 0;
    for (size_t end = 2; end <= count; ++end) {
      const size_t cut = WidePieceLength(text.data(), end);
      if (cut == end) continue;
      ++cuts;
      EXPECT_EQ(ConvertUnits(*converter, text.data(), cut) +
                    ConvertUnits(*converter, text.data() + 2 * cut, count - cut),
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
    EXPECT_EQ(platform.LocaleConverter()->ConvertsInPieces(), c.inPieces) << c.charset;
  }
}

// Exports section from a file of its own; pieceBytes of SIZE_MAX: whole.
StageResult Export(MemoryPlatform& platform, const Bytes& section, size_t pieceBytes,
                   std::string& out) {
  platform.AddFile("section", section);
  PackageFile package;
  EXPECT_TRUE(OpenPackage(platform, "section", package).ok());
  PackageHeader header;
  header.xmlSize = static_cast<uint32_t>(section.size());
  MemoryDestination destination;
  const StageResult result = ExportXmlSection(platform, *platform.LocaleConverter(), package,
                                              header, destination, pieceBytes);
  out = destination.bytes;
  return result;
}

Bytes WithZeroUnits(size_t before, Bytes text, size_t after) {
  Bytes section(2 * before, 0);
  section.insert(section.end(), text.begin(), text.end());
  section.resize(section.size() + 2 * after, 0);
  return section;
}

// The bytes up to the end of a leading declaration and the unit after it,
// before which the first piece ends: it must hold them to relabel the
// declaration (as a piece of a megabyte does).
size_t DeclarationBytes(const Bytes& section) {
  const Bytes start = Utf16Le(u"<?xml");
  const Bytes end = Utf16Le(u"?>");
  const auto declaration = std::search(section.begin(), section.end(), start.begin(), start.end());
  if (declaration - section.begin() > 2) return 0;
  const auto found = std::search(section.begin(), section.end(), end.begin(), end.end());
  return found == section.end() ? 0 : static_cast<size_t>(found - section.begin()) + 6;
}

// Whatever the pieces, the file holds what the whole section gives: the
// declaration relabelled, a byte-order mark left out or kept, zero bytes
// kept inside and dropped at the end, an odd last byte left out.
TEST(XmlPieces, SectionsInPiecesGiveTheWholeSectionsBytes) {
  const Bytes mixed = Utf16Le(MixedText());
  Bytes odd = Utf16Le(u"<a>\u00e9t\u00e9</a>");
  odd.push_back('c');
  const struct {
    const char* name;
    Bytes section;
  } sections[] = {
      {"mixed", mixed},
      {"byte-order mark", Utf16Le(u"\uFEFF<?xml version=\"1.0\"?><a>\u0439\u0438\u0306</a>")},
      {"no declaration", Utf16Le(u"<a>\u00e9 \u65e5\u672c</a>\n")},
      {"zero units first", WithZeroUnits(40, Utf16Le(u"<?xml version=\"1.0\"?><a>\u00e9</a>"), 0)},
      {"zero units last", WithZeroUnits(0, mixed, 40)},
      {"zero units inside", Concat(WithZeroUnits(0, mixed, 30), mixed)},
      {"odd last byte", odd},
  };
  for (const char* charset : {"UTF-8", "CP1251", "GB18030", "ISO-2022-JP", "UTF-16"}) {
    for (const auto& s : sections) {
      SCOPED_TRACE(std::string(charset) + ", " + s.name);
      MemoryPlatform platform;
      platform.SetCharset(charset);
      std::string whole;
      ASSERT_TRUE(Export(platform, s.section, SIZE_MAX, whole).ok());
      const size_t smallest = std::max(kSmallestXmlPiece, DeclarationBytes(s.section));
      for (size_t piece = smallest; piece <= s.section.size(); ++piece) {
        std::string pieces;
        const StageResult result = Export(platform, s.section, piece, pieces);
        EXPECT_TRUE(result.ok());
        EXPECT_EQ(pieces, whole) << piece << "-byte pieces";
      }
      ExpectReleased(platform);
    }
  }
}

// UTF-8 and windows-1251 bytes of text made of ASCII and Cyrillic letters.
std::string Cp1251(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit < 0x80 ? unit : unit - 0x0410 + 0xC0);
  }
  return out;
}

struct LargeSection {
  std::u16string text;
  Bytes package;
};

// A section of several pieces, in a package of nothing else.
LargeSection MakeLargeSection() {
  LargeSection section;
  section.text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<d>";
  const std::u16string line = u"<w>\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440</w>\n";
  while (section.text.size() * 2 < 3 * kXmlPieceBytes + kXmlPieceBytes / 2) section.text += line;
  section.text += u"</d>";
  PackageLayout layout;
  layout.xml = Utf16Le(section.text);
  section.package = WritePackage(layout).bytes;
  return section;
}

std::u16string Relabelled(std::u16string text, const std::u16string& label) {
  text.replace(text.find(u"UTF-16"), 6, label);
  return text;
}

// A section of several pieces comes out as a whole conversion would write
// it, while no conversion sees more than a piece and memory stays that of
// a piece.
TEST(XmlPieces, ALargeSectionGoesThroughPiecesOfBoundedSize) {
  const LargeSection section = MakeLargeSection();
  const struct {
    const char* charset;
    std::string xml;
  } cases[] = {
      {"UTF-8", Utf8(Relabelled(section.text, u"UTF-8"))},
      {"CP1251", Cp1251(Relabelled(section.text, u"windows-1251"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    WatchedPlatform platform;
    platform.SetCharset(c.charset);
    platform.AddFile("words.dic", section.package);
    EXPECT_EQ(RunInMemory(platform, {"words.dic", "/raw"}), 0);
    EXPECT_EQ(platform.Output(), kCompletedRun);
    EXPECT_TRUE(platform.FileText("/words/words.xml") == c.xml);
    const auto& calls = platform.CallLog();
    EXPECT_GE(std::count(calls.begin(), calls.end(), Op::kConvert), 4);
    EXPECT_LE(platform.longestText, kXmlPieceBytes / 2);
    EXPECT_LE(platform.LargestAllocation(), kXmlPieceBytes * 3 / 2);
    ExpectReleased(platform);
  }
}

// A piece after the first that cannot be read or converted fails the run as
// the whole section did, and the part of the file written before goes; one
// that cannot be written leaves what was written, as any file does.
TEST(XmlPieces, ALaterPieceThatFailsLeavesNoXmlFile) {
  const LargeSection section = MakeLargeSection();
  const RunStage atXml = RunStage::kOutputsPrepared;
  const struct {
    MemoryPlatform::Fault fault;
    std::string message;
    bool fileStays;
  } cases[] = {
      {{Op::kRead, "words.dic", atXml, 3}, "Cannot read xml data from source file!\nERROR=5", false},
      {{Op::kConvert, "", atXml, 3}, "Cannot convert xml data!\nERROR=7", false},
      {{Op::kWrite, "words.xml", atXml, 3}, "Cannot write xml file!\nERROR=28", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    MemoryPlatform platform;
    platform.AddFile("words.dic", section.package);
    platform.Fail(c.fault);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + ProgressTo(2) + "\nERROR: " + c.message + "\n");
    std::vector<std::string> files = {"/words.dic"};
    if (c.fileStays) files.push_back("/words/words.xml");
    EXPECT_EQ(platform.Files(), files);
    ExpectReleased(platform);
  }
}

// A section of nothing but zero units, over several pieces, converts to
// nothing: the run fails before any file is made, as with one piece.
TEST(XmlPieces, NothingButZeroUnitsFailsBeforeTheFileIsMade) {
  PackageLayout layout;
  layout.xml = Bytes(2 * kXmlPieceBytes + 6, 0);
  MemoryPlatform platform;
  platform.AddFile("words.dic", WritePackage(layout).bytes);
  EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
  EXPECT_EQ(platform.Output(),
            kBannerText + ProgressTo(2) + "\nERROR: Cannot convert xml data!\nERROR=0\n");
  EXPECT_EQ(platform.Files(), std::vector<std::string>{"/words.dic"});
  ExpectReleased(platform);
}

}  // namespace
}  // namespace vorlex::testing
