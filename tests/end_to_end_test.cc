// The built vorlex on real files, natively and (where the tests were
// configured with a Windows build) as vorlex.exe under wine: what users see
// and what they get. Under wine the active code page is windows-1252, but
// where a test sets a locale: wine takes its code page from that.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

#include "example_package.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "run_binary.h"
#include "sample_package.h"
#include "xml_reader.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;


std::string Part(const Bytes& stream, const std::array<uint32_t, 4>& sizes, int k) {
  return AsString(PartOf(stream, sizes, k));
}

class EndToEnd : public ::testing::TestWithParam<const VorlexRunner*> {
 protected:
  const VorlexRunner& runner() const { return *GetParam(); }
  BinaryRun Vorlex(const std::vector<std::string>& arguments, const fs::path& directory) const {
    return runner().Run(arguments, directory);
  }
};

INSTANTIATE_TEST_SUITE_P(Runners, EndToEnd, ::testing::ValuesIn(AllRunners()),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(EndToEnd, ExtractsTheBundledSample) {
  TemporaryDirectory temp;
  fs::copy_file(VORLEX_SAMPLE, temp.path() / "sample.dic");
  const BinaryRun run = Vorlex({"sample.dic", "out"}, temp.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kCompletedRun);
  const SamplePackage sample = MakeSamplePackage();
  const fs::path out = temp.path() / "out";
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFileBytes(out / ("out.da" + std::to_string(k))),
              Part(sample.layout.stream, sample.layout.partSize, k));
  }
  EXPECT_EQ(ReadFileBytes(out / "out.da3"), Encoded(runner(), sample.wordsText));
  EXPECT_EQ(ReadFileBytes(out / "out.xml"),
            Encoded(runner(), sample.XmlDeclaring(runner().windows() ? u"windows-1252" : u"UTF-8")));
}

// The words and the XML in the locale's set, checked with the C library's
// iconv (and the XML with libxml2): natively the locale's own set, under wine
// the code page wine takes from the locale's language, so that vorlex.exe
// runs in code pages 1251 and 932 too. A Cyrillic or Japanese word that came
// out as "?" would show that the code page did not change. The Japanese
// text keeps to characters that CP932 and Shift_JIS write alike (not
// "~", the backslash, the wave dash, the minus sign, "¢", "£" or "¬"), so one
// iconv name serves for each side.
TEST_P(EndToEnd, WritesTextInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::u16string text;  // text both sides' sets hold
    std::u16string label;  // of the declaration put in front; UTF-8 needs none
    std::u16string windowsLabel;
  };
  const Case cases[] = {
      {"C.UTF-8", u"été, garçon", u"", u"windows-1252"},
      {"ru_RU.CP1251", u"Словарь, мир", u"windows-1251", u"windows-1251"},
      {"ja_JP.SHIFT_JIS", u"日本語のテキスト", u"Shift_JIS", u"Shift_JIS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    PackageLayout layout;
    layout.blockSize = 0x20;
    const std::u16string texts[] = {c.text, u"abc", c.text.substr(0, 3)};
    std::u16string allTexts;
    for (const std::u16string& text : texts) {
      AppendWordRecord(layout.stream, text);
      allTexts += text;
    }
    layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
    layout.xml = Utf16Le(u"<d>" + c.text + u"</d>");
    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "w.dic", AsString(WritePackage(layout).bytes));

    const BinaryRun run = runner().Run({"w.dic"}, temp.path(), {.locale = c.locale});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kCompletedRun);
    const std::string words = ReadFileBytes(temp.path() / "w" / "w.da3");
    EXPECT_EQ(words, Encoded(runner(), allTexts, c.locale)) << CharsetIn(runner(), c.locale);
    EXPECT_EQ(words.find('?'), std::string::npos);
    const std::u16string label = runner().windows() ? c.windowsLabel : c.label;
    const std::string xml = ReadFileBytes(temp.path() / "w" / "w.xml");
    const std::u16string declaration =
        label.empty() ? u"" : u"<?xml version=\"1.0\" encoding=\"" + label + u"\"?>";
    EXPECT_EQ(xml, Encoded(runner(), declaration + u"<d>" + c.text + u"</d>", c.locale));
    EXPECT_EQ(ReadXml(xml), Utf8(c.text));
  }
}

// A letter and the mark after it come out as the one letter that holds
// both, in a word list whose other words have nothing to compose: each word
// is converted as it needs, whichever way the words before it took.
TEST_P(EndToEnd, ComposesAMarkWithTheLetterBeforeItInTheWordList) {
  struct Case {
    const char* locale;
    std::vector<std::u16string> texts;
    std::u16string composed;  // all the texts as written
  };
  const Case cases[] = {
      {"C.UTF-8",
       {u"\u00e9t\u00e9", u"e\u0301t\u00e9", u"gar\u00e7on", u"a\u0308"},
       u"\u00e9t\u00e9\u00e9t\u00e9gar\u00e7on\u00e4"},
      {"ru_RU.CP1251",
       {u"\u0439\u043e\u0434", u"\u0438\u0306\u043e\u0434", u"\u043c\u0438\u0440"},
       u"\u0439\u043e\u0434\u0439\u043e\u0434\u043c\u0438\u0440"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    PackageLayout layout;
    layout.blockSize = 0x20;
    for (const std::u16string& text : c.texts) AppendWordRecord(layout.stream, text);
    layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "w.dic", AsString(WritePackage(layout).bytes));

    const BinaryRun run = runner().Run({"w.dic"}, temp.path(), {.locale = c.locale});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kCompletedRun);
    EXPECT_EQ(ReadFileBytes(temp.path() / "w" / "w.da3"),
              Encoded(runner(), c.composed, c.locale))
        << CharsetIn(runner(), c.locale);
  }
}

TEST_P(EndToEnd, PutsTheFilesInsideTheNewDirectory) {
  struct Case {
    std::vector<std::string> arguments;
    std::string directory;
    std::string fileBase;
    bool windowsOnly = false;
  };
  const Case cases[] = {
      // The naming rule has its own table; these rows need a real system.
      {{"sub/words.dic"}, "sub/words", "words"},
      {{"my words.dic", "sub/out/"}, "sub/out", "out"},
      {{"words.dic", "/raw"}, "words", "words"},
      {{"sub\\words.dic"}, "sub/words", "words", true},
      {{"words.dic", "sub\\out\\"}, "sub/out", "out", true},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    if (c.windowsOnly && !runner().windows()) continue;
    SCOPED_TRACE(c.arguments[0] + " -> " + c.directory);
    TemporaryDirectory temp;
    fs::create_directory(temp.path() / "sub");
    fs::create_directory(temp.path() / "my.dicts");
    std::string package = c.arguments[0];
    std::replace(package.begin(), package.end(), '\\', '/');
    WriteFileBytes(temp.path() / package, AsString(example.built.bytes));
    const BinaryRun run = Vorlex(c.arguments, temp.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kCompletedRun);
    const fs::path base = temp.path() / c.directory / c.fileBase;
    for (int k = 0; k < 3; ++k) {
      const fs::path file = base.string() + ".da" + std::to_string(k);
      EXPECT_EQ(ReadFileBytes(file), Part(example.stream, kExamplePartSizes, k)) << file;
    }
    const bool raw = c.arguments.back() == "/raw";
    EXPECT_EQ(ReadFileBytes(base.string() + ".da3"),
              raw ? Part(example.stream, kExamplePartSizes, 3) : Encoded(runner(), example.wordsText));
    EXPECT_EQ(ReadFileBytes(base.string() + ".xml"),
              runner().windows() ? example.xmlCp1252 : example.xmlUtf8);
  }
}

// Packages that extract completely, through the binary and in memory: the
// data files hold exactly the parts.
TEST_P(EndToEnd, ExtractsWellFormedPackagesOfEveryShape) {
  struct Case {
    const char* name;
    uint32_t blockSize;
    size_t streamSize;
    std::array<uint32_t, 4> parts;
    bool xmlAfterDirectory = false;
  };
  const Case cases[] = {
      {"empty package", 0x100, 0, {0, 0, 0, 0}},
      {"multiple of the block size", 0x100, 0x300, {0x100, 0x100, 0x80, 0x80}},
      {"empty parts between others", 0x100, 0x250, {0, 0x250, 0, 0}},
      {"only the last part", 0x40, 0x1F3, {0, 0, 0, 0x1F3}},
      {"bytes after part 3 are not extracted", 0x100, 0x280, {0x10, 0x10, 0x10, 0x10}},
      {"small blocks", 0x10, 0x95, {0x12, 0x33, 0x1, 0x4F}},
      {"XML after the block data", 0x80, 0x200, {0x80, 0x80, 0x80, 0x80}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackageLayout layout;
    layout.blockSize = c.blockSize;
    layout.stream = PatternBytes(c.streamSize, 7);
    layout.partSize = c.parts;
    layout.xml = Utf16Le(u"<x/>");
    layout.xmlAfterDirectory = c.xmlAfterDirectory;
    const Bytes package = WritePackage(layout).bytes;

    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "p.dic", AsString(package));
    const BinaryRun run = Vorlex({"p.dic", "/raw"}, temp.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kCompletedRun);

    MemoryPlatform platform;
    platform.AddFile("p.dic", package);
    EXPECT_EQ(RunInMemory(platform, {"p.dic", "/raw"}), 0);
    EXPECT_EQ(platform.Output(), kCompletedRun);
    EXPECT_EQ(platform.LiveAllocations(), 0u);

    for (int k = 0; k < 4; ++k) {
      const std::string name = "p.da" + std::to_string(k);
      const std::string part = Part(layout.stream, c.parts, k);
      EXPECT_EQ(ReadFileBytes(temp.path() / "p" / name), part) << name;
      EXPECT_EQ(AsString(platform.FileBytes("/p/" + name)), part) << name;
    }
  }
}

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// Every path below root.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.insert(fs::relative(entry.path(), root).generic_string());
  }
  return paths;
}

// Packages and output directories named in any script, whose names come out
// as given (UTF-8 on this side of wine). The limit on the output name counts
// bytes natively and UTF-16 code units on Windows: the rows of 255 code units
// with ".xml" (504 bytes) fit on Windows alone, and those of 256 code units
// (196 characters) would fit if characters beyond the BMP counted once.
TEST_P(EndToEnd, NamesInAnyScript) {
  const std::string parent = Repeat("Ж", 125);
  const std::string fits = parent + "/" + Repeat("Ж", 4) + Repeat("😀", 30) + "/" + Repeat("😀", 30);
  const std::string tooLong =
      parent + "/" + Repeat("Ж", 5) + Repeat("😀", 30) + "/" + Repeat("😀", 30);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string directory;       // empty: the name is too long everywhere
    bool fitsOnWindows = false;  // too long where bytes are counted
  };
  const Case cases[] = {
      {"Cyrillic", {"Словарь.dic"}, "Словарь"},
      {"Cyrillic into Cyrillic", {"Словарь.dic", "Выход"}, "Выход"},
      {"Greek", {"Λεξικό.dic"}, "Λεξικό"},
      {"Greek into Greek", {"Λεξικό.dic", "Ελληνικά/λέξεις"}, "Ελληνικά/λέξεις"},
      {"CJK", {"日本語.dic"}, "日本語"},
      {"CJK into CJK with a space", {"日本語.dic", "出力 先"}, "出力 先"},
      {"emoji", {"📚.dic"}, "📚"},
      {"emoji into emoji", {"📚.dic", "Ж/😀"}, "Ж/😀"},
      {"255 code units derived", {fits + ".dic"}, fits, true},
      {"255 code units given", {"words.dic", fits}, fits, true},
      {"256 code units derived", {tooLong + ".dic"}, ""},
      {"256 code units given", {"words.dic", tooLong}, ""},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory temp;
    const fs::path package = temp.path() / c.arguments[0];
    fs::create_directories(package.parent_path());
    WriteFileBytes(package, AsString(example.built.bytes));
    const std::string output = c.arguments.size() == 2 ? c.arguments[1] : c.directory;
    if (!output.empty()) fs::create_directories((temp.path() / output).parent_path());
    const std::set<std::string> before = Tree(temp.path());

    const BinaryRun run = Vorlex(c.arguments, temp.path());
    const std::set<std::string> after = Tree(temp.path());
    std::set<std::string> made;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::inserter(made, made.end()));
    if (c.directory.empty() || (c.fitsOnWindows && !runner().windows())) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.output, kBannerText + "\nERROR: Output name is too long!\n");
      EXPECT_EQ(made, std::set<std::string>());
      continue;
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kCompletedRun);
    const std::string stem = c.directory.substr(c.directory.rfind('/') + 1);
    const std::string base = c.directory + "/" + stem;
    EXPECT_EQ(made, std::set<std::string>({c.directory, base + ".xml", base + ".da0",
                                           base + ".da1", base + ".da2", base + ".da3"}));
    EXPECT_EQ(ReadFileBytes(temp.path() / (base + ".da1")),
              Part(example.stream, kExamplePartSizes, 1));
    EXPECT_EQ(ReadFileBytes(temp.path() / (base + ".da3")), Encoded(runner(), example.wordsText));
  }
}

TEST_P(EndToEnd, ExitStatusTellsUsageFailureAndSuccessApart) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // after the banner, error codes masked
    bool posixOnly = false;
  };
  // The usage rows have their table in memory (extraction_run_test.cc); one
  // stays here for the exit status a real process gives.
  const Case cases[] = {
      {"too many arguments", {"words.dic", "a", "b"}, 2, kUsageText},
      {"not a package", {"notes.txt"}, 1, ProgressTo(0) + "\nERROR: Unknown format source file!\n"},
      {"output is a file", {"words.dic", "notes.txt"}, 1,
       ProgressTo(1) + "\nERROR: Directory already exists!\n"},
      {"package is a directory", {"sub"}, 1,
       ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=#\n"},
      // Opening a FIFO must not wait for a writer that never comes.
      {"package is a FIFO", {"pipe.dic"}, 1,
       ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=#\n", true},
      {"output exists", {"words.dic", "sub"}, 1,
       ProgressTo(1) + "\nERROR: Directory already exists!\n"},
      {"output parent missing", {"words.dic", "no/such/dir"}, 1,
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=#\n"},
      {"name too long", {"words.dic", std::string(260, 'n')}, 1,
       "\nERROR: Output name is too long!\n"},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    if (c.posixOnly && runner().windows()) continue;
    SCOPED_TRACE(c.name);
    TemporaryDirectory temp;
    fs::create_directory(temp.path() / "sub");
    WriteFileBytes(temp.path() / "words.dic", AsString(example.built.bytes));
    WriteFileBytes(temp.path() / "notes.txt", std::string(200, 'n'));
    ASSERT_EQ(::mkfifo((temp.path() / "pipe.dic").c_str(), 0600), 0);
    const BinaryRun run = Vorlex(c.arguments, temp.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(MaskErrorCodes(run.output), kBannerText + c.output);
  }
}

TEST_P(EndToEnd, ReportsTheSystemsErrorCode) {
  TemporaryDirectory temp;
  const BinaryRun run = Vorlex({"missing.dic"}, temp.path());
  // ENOENT, ERROR_FILE_NOT_FOUND
  EXPECT_NE(run.output.find("ERROR=2\n"), std::string::npos) << run.output;
}

TEST_P(EndToEnd, AFailureInPartTwoKeepsTheEarlierParts) {
  const ExamplePackage example = MakeExamplePackage();
  Bytes package = example.built.bytes;
  package[example.built.blockOffsets[2] + 3] ^= 0x55;  // damage block 2
  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "words.dic", AsString(package));
  const BinaryRun run = Vorlex({"words.dic"}, temp.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(MaskErrorCodes(run.output),
            kBannerText + ProgressTo(15) +
                "\nERROR: Cannot decompress block data! [p=204,s=52]\n\nERROR=#\n");
  const fs::path out = temp.path() / "words";
  EXPECT_EQ(ReadFileBytes(out / "words.da0"), Part(example.stream, kExamplePartSizes, 0));
  EXPECT_EQ(ReadFileBytes(out / "words.da1"), Part(example.stream, kExamplePartSizes, 1));
  // Part 2 got the bytes of block 1 before block 2 failed.
  EXPECT_EQ(ReadFileBytes(out / "words.da2"), Part(example.stream, kExamplePartSizes, 2).substr(0, 0xC0));
  EXPECT_FALSE(fs::exists(out / "words.da3"));
}

}  // namespace
}  // namespace vorlex::testing
