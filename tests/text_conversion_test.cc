// The XML file and the converted word list, on packages whose text parts hold
// the edge cases: each table runs through the built binary in a UTF-8 locale,
// in memory with windows-1252 and, where configured, as vorlex.exe under
// wine, whose active code page is windows-1252 too.
#include <gtest/gtest.h>

#include <filesystem>

#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

// A package whose only data is the word list in part 3.
Bytes WordListPackage(const Bytes& wordList, const Bytes& xml = Utf16Le(u"<x/>")) {
  PackageLayout layout;
  layout.blockSize = 0x10000;
  layout.stream = wordList;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(wordList.size())};
  layout.xml = xml;
  // With the section behind the other data, a size that claims too much runs past the end of the
  // file instead of into the blocks.
  layout.xmlAfterDirectory = true;
  return WritePackage(layout).bytes;
}

// Packs the texts as consecutive records, each an 8-byte header and the UTF-16 text: "ab" takes 8
// + 4 = 12 bytes.
Bytes Records(std::initializer_list<std::u16string> texts) {
  Bytes out;
  for (const std::u16string& text : texts) AppendWordRecord(out, text);
  return out;
}


// What one run leaves, in the same form for every way of running, so that one table of
// expectations serves them all. Error codes are masked as # in output, because they differ between
// systems.
struct Outcome {
  int status;
  std::string output;
  std::string xml;   // "<none>" when no XML file exists
  std::string wordList;
};

Outcome RunBinaryOn(const Bytes& package, const std::string& locale = "C.UTF-8",
                    const VorlexRunner& runner = NativeRunner()) {
  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "w.dic", AsString(package));
  const BinaryRun run = runner.Run({"w.dic"}, temp.path(), {.locale = locale});
  const fs::path xml = temp.path() / "w" / "w.xml";
  EXPECT_TRUE(TemporaryFilesIn(temp.path() / "w").empty());
  // The files are read into the result before temp goes out of scope and takes the directory with
  // it.
  return {run.status, MaskErrorCodes(run.output),
          fs::exists(xml) ? ReadFileBytes(xml) : "<none>",
          ReadFileBytes(temp.path() / "w" / "w.da3")};
}

// The in-memory counterpart of RunBinaryOn, with the code page chosen by the caller; it also
// checks that the run released everything.
Outcome RunInMemoryOn(const Bytes& package, const std::string& codePage) {
  MemoryPlatform platform;
  platform.SetCharset(codePage);
  platform.AddFile("w.dic", package);
  const int status = RunInMemory(platform, {"w.dic"});
  ExpectReleased(platform);
  return {status, MaskErrorCodes(platform.Output()),
          platform.HasFile("/w/w.xml") ? AsString(platform.FileBytes("/w/w.xml")) : "<none>",
          AsString(platform.FileBytes("/w/w.da3"))};
}

// Runs each section through the binary, the in-memory platform and, if there is one, wine. Status
// and messages must agree among them; only the bytes of the XML file depend on the code page.
TEST(XmlExport, WritesTheSectionOrReportsWhyNot) {
  struct Case {
    const char* name;
    Bytes xml;
    bool pastTheEnd;          // xmlSize claims 100 bytes more than the file has
    const char* message;      // null: the run completes
    std::string utf8, cp1252;  // the XML file
  };
  // Only whole units are converted, and zero units at the end are dropped first. Five bytes
  // holding "ab" and a stray 'c' give "ab"; one byte, or eight zero bytes, leaves no text at all
  // and is an error. An e followed by U+0301 is composed before conversion, giving C3 A9 in UTF-8
  // and E9 in windows-1252.
  const Case cases[] = {
      {"no XML section", {}, false, nullptr, "<none>", "<none>"},
      {"plain text", Utf16Le(u"<d>ab</d>"), false, nullptr, "<d>ab</d>", "<d>ab</d>"},
      {"odd size: last byte not converted", Concat(Utf16Le(u"ab"), {'c'}), false, nullptr, "ab", "ab"},
      {"trailing zero units dropped", Utf16Le(std::u16string(u"ab\0\0\0", 5)), false, nullptr,
       "ab", "ab"},
      {"zero units inside kept", Utf16Le(std::u16string(u"a\0b", 3)), false, nullptr,
       std::string("a\0b", 3), std::string("a\0b", 3)},
      {"composed letter", Utf16Le(u"e\u0301t\u00e9"), false, nullptr, "\xC3\xA9t\xC3\xA9",
       "\xE9t\xE9"},
      {"unrepresentable letters", Utf16Le(u"\u0100\u65e5"), false, nullptr,
       "\xC4\x80\xE6\x97\xA5", "A?"},
      {"text that triples in UTF-8", Utf16Le(std::u16string(300, u'\u65e5')), false, nullptr,
       [] { std::string s; for (int i = 0; i < 300; ++i) s += "\xE6\x97\xA5"; return s; }(),
       std::string(300, '?')},
      {"one byte", {'a'}, false, "\nERROR: Cannot convert xml data!\nERROR=#\n", "<none>",
       "<none>"},
      {"zero units only", Bytes(8, 0), false, "\nERROR: Cannot convert xml data!\nERROR=#\n",
       "<none>", "<none>"},
      {"section past the end of the file", Utf16Le(u"<d/>"), true,
       "\nERROR: Cannot read xml data from source file!\nERROR=#\n", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes package = WordListPackage(Records({u"w"}), c.xml);
    // Only the size in the header changes, not the data: "<d/>" has 8 bytes and the header then
    // claims 108.
    if (c.pastTheEnd) SetHeaderField(package, kXmlSizeAt, static_cast<uint32_t>(c.xml.size() + 100));
    // A failure here comes at progress step 2. kCompletedRun already begins with the banner, so
    // that is cut off before the banner is put in front of either form.
    const std::string output =
        kBannerText + (c.message ? ProgressTo(2) + c.message : kCompletedRun.substr(kBannerText.size()));
    // No section here has a declaration: outside UTF-8 one is put in front.
    const std::string cp1252 =
        c.cp1252 == "<none>" ? c.cp1252
                             : "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + c.cp1252;
    // Each outcome is paired with the file its code page should give; wine goes with the
    // windows-1252 text although its locale argument says UTF-8.
    std::vector<std::pair<Outcome, std::string>> outcomes = {
        {RunBinaryOn(package), c.utf8}, {RunInMemoryOn(package, "windows-1252"), cp1252}};
    if (const VorlexRunner* wine = WineRunner()) {
      outcomes.push_back({RunBinaryOn(package, "C.UTF-8", *wine), cp1252});
    }
    for (const auto& [outcome, xml] : outcomes) {
      EXPECT_EQ(outcome.status, c.message ? 1 : 0);
      EXPECT_EQ(outcome.output, output);
      EXPECT_EQ(outcome.xml, xml);
    }
  }
}

// Checks how record lengths are computed, where the list ends and what a bad record reports. The
// texts are all ASCII, so the same bytes are expected in UTF-8 and windows-1252.
TEST(WordListConversion, ConvertsRecordsOrStopsAtTheFirstBadOne) {
  struct Case {
    const char* name;
    Bytes wordList;
    const char* message;    // null: the run completes
    std::string converted;  // the texts; on failure, those converted before it
  };
  const Bytes ab = Records({u"ab"});  // 12 bytes, converted to "ab"
  // 0x80000 units of two bytes are 0x100000 bytes, the longest text a record may have.
  const Bytes maxText = Utf16Le(std::u16string(0x80000, u'x'));
  // A record's length in bytes is the product of its two header fields in 32 bits: 0x10001 x
  // 0x10000 wraps to 0x10000, or 0x8000 letters, and 65536 x 65536 wraps to 0, which ends the
  // list. In the messages p0 counts the bytes converted so far. p1 is the position after the text
  // when conversion fails, 12 + 8 + 1 = 21 after "ab", but the start of the record, 12, when its
  // text cannot be read.
  std::vector<Case> cases = {
      {"empty file", {}, nullptr, ""},
      {"two records give abc",
       Concat(Concat(RecordHeader(1, 6), Utf16Le(std::u16string(u"ab\0", 3))),
              Concat(RecordHeader(1, 4), Utf16Le(std::u16string(u"c\0", 2)))),
       nullptr, "abc"},
      {"factors are multiplied", Concat(RecordHeader(2, 3), Utf16Le(u"abc")), nullptr, "abc"},
      {"product taken modulo 2^32",
       Concat(RecordHeader(0x10001, 0x10000), Utf16Le(std::u16string(0x8000, u'y'))), nullptr,
       std::string(0x8000, 'y')},
      {"text of exactly 1 MiB", Concat(RecordHeader(1, 0x100000), maxText), nullptr,
       std::string(0x80000, 'x')},
      {"text one byte over 1 MiB", Concat(ab, Concat(RecordHeader(0x100001, 1), maxText)),
       "\nERROR: Too long word block! [l0=1048577,l1=1]\nERROR=#\n", "ab"},
      {"65536 x 65536 ends the records", Concat(ab, Concat(RecordHeader(65536, 65536), ab)), nullptr,
       "ab"},
      {"length 0 ends the records", Concat(ab, Concat(RecordHeader(0, 7), ab)), nullptr, "ab"},
      {"odd length: last byte not converted",
       Concat(Concat(RecordHeader(1, 5), Concat(Utf16Le(u"ab"), {'Z'})), Records({u"cd"})), nullptr,
       "abcd"},
      {"text length 1", Concat(ab, Concat(RecordHeader(1, 1), {'a'})),
       "\nERROR: Cannot convert dat3 data! [p0=2,p1=21]\nERROR=#\n", "ab"},
      {"zero units only", Concat(RecordHeader(1, 4), Bytes(4, 0)),
       "\nERROR: Cannot convert dat3 data! [p0=0,p1=12]\nERROR=#\n", ""},
      {"text past the end of the file", Concat(ab, Concat(RecordHeader(1, 100), Bytes(10, 'q'))),
       "\nERROR: Cannot read dat3 file! [p0=2,p1=12]\nERROR=#\n", "ab"},
      {"failure in the third record", Concat(Records({u"ab", u"cd"}), Concat(RecordHeader(1, 1), {'a'})),
       "\nERROR: Cannot convert dat3 data! [p0=4,p1=33]\nERROR=#\n", "abcd"},
  };
  // One to seven bytes are too few for an 8-byte header, so they end the list without an error.
  for (size_t trailing = 1; trailing <= 7; ++trailing) {
    cases.push_back({"trailing bytes cut off", Concat(ab, Bytes(trailing, 0x41)), nullptr, "ab"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes package = WordListPackage(c.wordList);
    const std::string output =
        kBannerText + (c.message ? ProgressTo(65) + c.message : kCompletedRun.substr(kBannerText.size()));
    // After a failure w.da3 must equal this, the list as packed; converted is compared only for
    // cases that complete.
    const std::string original = AsString(c.wordList);

    std::vector<Outcome> outcomes = {RunBinaryOn(package), RunInMemoryOn(package, "windows-1252")};
    if (const VorlexRunner* wine = WineRunner()) {
      outcomes.push_back(RunBinaryOn(package, "C.UTF-8", *wine));
    }
    for (const Outcome& outcome : outcomes) {
      EXPECT_EQ(outcome.status, c.message ? 1 : 0);
      EXPECT_EQ(outcome.output, output);
      // A failure leaves part 3 as extracted, whole.
      EXPECT_TRUE(outcome.wordList == (c.message ? original : c.converted));
    }
  }
}

TEST(WordListConversion, ExpandingTextNeverOverwritesUnreadRecords) {
  // CJK text grows by half in UTF-8: written in place, it would overtake the
  // records still to be read once it outruns the read-ahead (some MiB).
  Bytes wordList;
  std::string expected;
  // Record i has 0x6000 + 97 * i units, from 24576 to 47759. The 240 records hold 8680200 units,
  // and each grows from two bytes to three, so the output ends up more than 8 MiB longer than the
  // input.
  for (int i = 0; i < 240; ++i) {
    std::u16string text;
    // Stays within U+4E00 to U+9DFF, where every character takes three bytes in UTF-8. The step of
    // 131 gives each record a different first character, so that records swapped or overwritten
    // show up.
    for (int j = 0; j < 0x6000 + 97 * i; ++j) text += static_cast<char16_t>(0x4E00 + (i * 131 + j) % 0x5000);
    AppendWordRecord(wordList, text);
    expected += Utf8(text);
  }
  // Follows the growth of all the others, and itself goes from 1 MiB to 1.5 MiB.
  const std::u16string largest(0x80000, u'\u9fa0');  // a whole 1 MiB record
  AppendWordRecord(wordList, largest);
  expected += Utf8(largest);
  const Bytes package = WordListPackage(wordList);

  const Outcome binary = RunBinaryOn(package);
  EXPECT_EQ(binary.output, kCompletedRun);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(binary.wordList == expected) << "binary output differs";
  const Outcome memory = RunInMemoryOn(package, "UTF-8");
  EXPECT_EQ(memory.output, kCompletedRun);
  EXPECT_TRUE(memory.wordList == expected) << "in-memory output differs";
}

TEST(WordListConversion, TheCLocaleMeansUtf8AndRawKeepsTheRecords) {
  // Accented Latin and Cyrillic letters lie outside ASCII, so the expected bytes appear only if
  // the C locale is treated as UTF-8.
  const Bytes wordList = Records({u"\u00e9t\u00e9", u"\u0432\u043e\u0434\u0430"});
  const Bytes package = WordListPackage(wordList, Utf16Le(u"<\u00e9/>"));
  const Outcome c = RunBinaryOn(package, "C");
  EXPECT_EQ(c.output, kCompletedRun);
  EXPECT_EQ(c.wordList, "\xC3\xA9t\xC3\xA9\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0");
  EXPECT_EQ(c.xml, "<\xC3\xA9/>");

  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "w.dic", AsString(package));
  // With /raw, part 3 must come out byte for byte as packed, headers and UTF-16 text included.
  const BinaryRun raw = RunBinary(VORLEX_BINARY, {"w.dic", "/raw"}, temp.path());
  EXPECT_EQ(raw.output, kCompletedRun);
  EXPECT_EQ(ReadFileBytes(temp.path() / "w" / "w.da3"), AsString(wordList));
}

}  // namespace
}  // namespace vorlex::testing
