// The command line with options, through the built binary (natively and, where
// configured, as vorlex.exe under wine): help and version, usage errors,
// listing, testing, piping one output, and extraction with options. Listing,
// testing and piping write no file; usage errors touch nothing.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <map>
#include <regex>
#include <set>

#include "example_package.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHint = "Try 'vorlex --help' for more information.\n";

// bytes in charset as UTF-8, by the C library's iconv.
std::string FromCharset(const std::string& bytes, const char* charset) {
  iconv_t cd = iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
  std::string out(4 * bytes.size() + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* next = out.data();
  size_t left = out.size();
  const bool done = iconv(cd, &in, &inLeft, &next, &left) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!done) return "<not " + std::string(charset) + ">";
  out.resize(out.size() - left);
  return out;
}

// Every path below root, for checking what a run left behind.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.insert(fs::relative(entry.path(), root).generic_string());
  }
  return paths;
}

// The example package as words.dic, and a copy of it whose block 2 is damaged
// as bad.dic.
class Modes : public ::testing::TestWithParam<const VorlexRunner*> {
 protected:
  void SetUp() override {
    WriteFileBytes(dir() / "words.dic", AsString(example_.built.bytes));
    Bytes bad = example_.built.bytes;
    bad[example_.built.blockOffsets[2] + 3] ^= 0x55;
    WriteFileBytes(dir() / "bad.dic", AsString(bad));
  }
  const fs::path& dir() const { return temp_.path(); }
  bool windows() const { return GetParam()->windows(); }
  BinaryRun Vorlex(const std::vector<std::string>& arguments) const {
    return GetParam()->Run(arguments, dir());
  }
  std::string Part(int k) const { return AsString(PartOf(example_.stream, kExamplePartSizes, k)); }
  std::string Words() const { return windows() ? "mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot " : example_.wordsUtf8; }
  std::string Xml() const { return windows() ? example_.xmlCp1252 : example_.xmlUtf8; }
  const std::set<std::string> kPackagesOnly = {"bad.dic", "words.dic"};

  const ExamplePackage example_ = MakeExamplePackage();
  TemporaryDirectory temp_;
};

INSTANTIATE_TEST_SUITE_P(Runners, Modes, ::testing::ValuesIn(AllRunners()),
                         [](const auto& info) { return std::string(info.param->name()); });

TEST_P(Modes, HelpAndVersionNeedNoPackage) {
  const struct {
    std::vector<std::string> arguments;
    std::string firstLine;
  } cases[] = {
      {{"-h"}, "Usage: vorlex [options] PACKAGE [OUTPUT_DIR]"},
      {{"--help"}, "Usage: vorlex [options] PACKAGE [OUTPUT_DIR]"},
      {{"/?"}, "Usage: vorlex [options] PACKAGE [OUTPUT_DIR]"},
      {{"words.dic", "-h", "extra", "more"}, "Usage: vorlex [options] PACKAGE [OUTPUT_DIR]"},
      {{"-V"}, "vorlex " VORLEX_PROJECT_VERSION},
      {{"--version"}, "vorlex " VORLEX_PROJECT_VERSION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const BinaryRun run = Vorlex(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.firstLine);
    EXPECT_EQ(run.errors, "");
  }
  // The version's second line names the library this binary inflates with.
  const std::string library = windows() ? VORLEX_WINDOWS_INFLATE_LIBRARY : VORLEX_INFLATE_LIBRARY;
  const std::string version = Vorlex({"--version"}).output;
  EXPECT_TRUE(std::regex_search(version, std::regex("^vorlex .*\n" + library + " [0-9]+(\\.[0-9]+)+\n")))
      << version;
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

TEST_P(Modes, UsageErrorsNameTheArgumentAndTouchNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"-x", "words.dic"}, "unknown option '-x'"},
      {{"-ж", "words.dic"}, "unknown option '-ж'"},
      {{"words.dic", "--raw=yes"}, "option '--raw' takes no value"},
      {{"words.dic", "-d"}, "option '-d' needs a value"},
      {{"-l", "-t", "words.dic"}, "'-t' cannot be used with '-l'"},
      {{"-p", "da4", "words.dic"}, "unknown part 'da4' for '-p' (xml, da0, da1, da2, da3 or words)"},
      {{"--json", "-p", "xml", "words.dic"}, "'--json' cannot be used with '-p'"},
      {{"-q", "words.dic", "a", "b"}, "extra operand 'b'"},
      {{"-e", "NO-SUCH-SET", "words.dic"}, "unknown character set 'NO-SUCH-SET'"},
      {{"-z", "words.dic"}, "'-z' needs '-p words'"},
      {{"--pipe=xml", "--null", "words.dic"}, "'--null' needs '-p words'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const BinaryRun run = Vorlex(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "vorlex: " + c.error + "\n" + kHint);
  }
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

TEST_P(Modes, ListsWhatAPackageHoldsWithoutInflating) {
  // The damaged block makes no difference: nothing is inflated.
  const std::string listing =
      "  format version  0 (standard header layout)\n"
      "  unpacked size   640\n"
      "  block size      256\n"
      "  block count     3\n"
      "  stored size     402 (ratio 1.59:1)\n"
      "  xml             offset 120, size 64\n"
      "  da0             offset 0, size 32\n"
      "  da1             offset 32, size 288\n"
      "  da2             offset 320, size 224\n"
      "  da3             offset 544, size 96\n";
  BinaryRun run = Vorlex({"-l", "words.dic", "bad.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "words.dic\n" + listing + "\nbad.dic\n" + listing);

  // One object per package, failures too, as -t --json gives them.
  run = Vorlex({"--list", "--json", "words.dic", "missing.dic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
  const size_t end = run.output.find('\n');
  ASSERT_NE(end, std::string::npos);
  const nlohmann::json failed = nlohmann::json::parse(run.output.substr(end + 1));
  EXPECT_EQ(failed["package"], "missing.dic");
  EXPECT_EQ(failed["ok"], false);
  EXPECT_TRUE(failed["error"].get<std::string>().starts_with("Cannot open source file (")) << failed;
  // ENOENT and ERROR_FILE_NOT_FOUND alike.
  EXPECT_EQ(failed["kind"], "open_package");
  EXPECT_EQ(failed["errno"], 2);
  const nlohmann::json line = nlohmann::json::parse(run.output.substr(0, end));
  EXPECT_EQ(line["ok"], true);
  EXPECT_EQ(line["package"], "words.dic");
  EXPECT_EQ(line["format_version"], 0);
  EXPECT_EQ(line["unpacked_size"], 640);
  EXPECT_EQ(line["block_size"], 256);
  EXPECT_EQ(line["block_count"], 3);
  EXPECT_EQ(line["stored_size"], 402);
  EXPECT_EQ(line["xml_offset"], 120);
  EXPECT_EQ(line["xml_size"], 64);
  ASSERT_EQ(line["parts"].size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(line["parts"][k]["name"], "da" + std::to_string(k));
    EXPECT_EQ(line["parts"][k]["offset"], kExamplePartStarts[k]);
    EXPECT_EQ(line["parts"][k]["size"], kExamplePartSizes[k]);
  }
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

// -l inflates nothing, yet a package cut short is not listed as whole.
TEST_P(Modes, ListingRefusesATruncatedPackage) {
  const std::string whole = ReadFileBytes(dir() / "words.dic");
  const std::string message = "Package data runs past the end of the source file";
  for (const size_t cut : {size_t{1}, size_t{200}}) {
    SCOPED_TRACE(cut);
    WriteFileBytes(dir() / "cut.dic", whole.substr(0, whole.size() - cut));
    BinaryRun run = Vorlex({"-l", "cut.dic"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "vorlex: cut.dic: " + message + "\n");
    run = Vorlex({"-l", "--json", "cut.dic"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(nlohmann::json::parse(run.output),
              nlohmann::json({{"package", "cut.dic"}, {"ok", false}, {"error", message},
                              {"kind", "truncated_package"}, {"errno", 0}}));
  }
}

TEST_P(Modes, TestsEveryBlockAndNamesTheDamagedOne) {
  const std::string place = "block 2 of 3 (da2, bytes 512-639)";
  const std::string damaged = "vorlex: bad.dic: " + place + ": cannot decompress\n" +
                              "vorlex: bad.dic: 1 of 3 blocks damaged\n";
  BinaryRun run = Vorlex({"-t", "words.dic", "bad.dic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "words.dic: OK\n");
  EXPECT_EQ(run.errors, damaged);

  run = Vorlex({"-tq", "words.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");

  run = Vorlex({"--test", "--json", "words.dic", "bad.dic"});
  EXPECT_EQ(run.status, 1);
  std::istringstream lines(run.output);
  std::string text;
  std::vector<nlohmann::json> parsed;
  while (std::getline(lines, text)) parsed.push_back(nlohmann::json::parse(text));
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0], nlohmann::json({{"package", "words.dic"},
                                       {"ok", true},
                                       {"words", 1},
                                       {"words_lost", 0},
                                       {"word_characters_lost", 0},
                                       {"xml_characters_lost", 0},
                                       {"damaged", nlohmann::json::array()}}));
  EXPECT_EQ(parsed[1]["ok"], false);
  EXPECT_EQ(parsed[1]["error"], place + ": cannot decompress");
  EXPECT_EQ(parsed[1]["kind"], "decompress_block");
  EXPECT_EQ(parsed[1]["errno"], 0);
  ASSERT_EQ(parsed[1]["damaged"].size(), 1u);
  EXPECT_EQ(parsed[1]["damaged"][0]["block"], 2);
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

// A glob of thousands of packages is read whole, natively and from the
// command line Windows hands over unsplit (short names: it holds 32,767
// characters at most).
TEST_P(Modes, ReadsThousandsOfPackagesWhole) {
  constexpr size_t kPackages = 3000;
  fs::copy_file(dir() / "words.dic", dir() / "w.dic");
  std::vector<std::string> arguments = {"-t"};
  arguments.insert(arguments.end(), kPackages - 1, "w.dic");
  arguments.push_back("bad.dic");
  BinaryRun run = Vorlex(arguments);
  EXPECT_EQ(run.status, 1);
  std::string passed;
  for (size_t i = 0; i + 1 < kPackages; ++i) passed += "w.dic: OK\n";
  EXPECT_TRUE(run.output == passed) << run.output.size() << " bytes";
  EXPECT_EQ(run.errors,
            "vorlex: bad.dic: block 2 of 3 (da2, bytes 512-639): cannot decompress\n"
            "vorlex: bad.dic: 1 of 3 blocks damaged\n");

  arguments = {"-l", "--json"};
  arguments.insert(arguments.end(), kPackages - 1, "w.dic");
  arguments.push_back("missing.dic");
  run = Vorlex(arguments);
  EXPECT_EQ(run.status, 1);
  std::istringstream lines(run.output);
  std::string text;
  std::vector<nlohmann::json> parsed;
  while (std::getline(lines, text)) parsed.push_back(nlohmann::json::parse(text));
  ASSERT_EQ(parsed.size(), kPackages);
  EXPECT_EQ(parsed[kPackages - 2]["package"], "w.dic");
  EXPECT_EQ(parsed[kPackages - 2]["ok"], true);
  EXPECT_EQ(parsed[kPackages - 1]["package"], "missing.dic");
  EXPECT_EQ(parsed[kPackages - 1]["ok"], false);
}

TEST_P(Modes, PipesOneOutputToStandardOutput) {
  const struct {
    std::string part;
    std::string output;
  } cases[] = {
      {"xml", Xml()},   {"da0", Part(0)}, {"da1", Part(1)},
      {"da2", Part(2)}, {"da3", Part(3)}, {"words", Words() + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    const BinaryRun run = Vorlex({"-p", c.part, "words.dic"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == c.output);
    EXPECT_EQ(run.errors, "");
  }
  // Only the blocks of the part asked for are read: part 0 does not reach
  // the damaged block.
  EXPECT_EQ(Vorlex({"--pipe=da0", "bad.dic"}).status, 0);
  EXPECT_EQ(Vorlex({"--pipe=da3", "bad.dic"}).status, 1);
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

TEST_P(Modes, ExtractsQuietlyAndAsOptionsSay) {
  BinaryRun run = Vorlex({"-q", "words.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFileBytes(dir() / "words" / "words.da3"), Words());

  // Refused again, then forced over the same files.
  run = Vorlex({"words.dic", "--raw"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "vorlex: words.dic: words: Directory already exists (-f extracts into it; -d DIR into a new directory inside DIR)\n");
  run = Vorlex({"words.dic", "--raw", "-f"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFileBytes(dir() / "words" / "words.da3"), Part(3));

  WriteFileBytes(dir() / "file", "x");
  run = Vorlex({"-f", "words.dic", "file"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "vorlex: words.dic: file: Output path is not a directory\n");

  // A leading "-" needs "--"; a leading "." stays in the name.
  fs::copy_file(dir() / "words.dic", dir() / "-x.dic");
  fs::copy_file(dir() / "words.dic", dir() / ".hidden.dic");
  EXPECT_EQ(Vorlex({"--", "-x.dic"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir() / "-x" / "-x.da0"), Part(0));
  EXPECT_EQ(Vorlex({".hidden.dic"}).status, 0);
  EXPECT_EQ(ReadFileBytes(dir() / ".hidden" / ".hidden.da0"), Part(0));
}

TEST_P(Modes, ExtractsManyPackagesIntoOneDirectory) {
  fs::copy_file(dir() / "words.dic", dir() / "copy.dic");
  const BinaryRun run = Vorlex({"-d", "out", "words.dic", "missing.dic", "copy.dic"});
  EXPECT_EQ(run.status, 1);
  const char separator = windows() ? '\\' : '/';
  EXPECT_EQ(run.output, std::string("words.dic: extracted to out") + separator + "words\n" +
                            "copy.dic: extracted to out" + separator + "copy\n");
  EXPECT_NE(run.errors.find("vorlex: missing.dic: Cannot open source file ("), std::string::npos);
  for (const char* name : {"words", "copy"}) {
    EXPECT_EQ(ReadFileBytes(dir() / "out" / name / (std::string(name) + ".da1")), Part(1));
  }
  EXPECT_FALSE(fs::exists(dir() / "out" / "missing"));
}

// One object per package: the files it made, each as the disk has it, and
// what failed, told apart by its kind, with the file it was about.
TEST_P(Modes, ExtractionReportsEachPackageInJson) {
  const char separator = windows() ? '\\' : '/';
  // Every file in directory, by name, with its size.
  const auto onDisk = [&](const std::string& directory) {
    nlohmann::json files = nlohmann::json::array();
    if (!fs::exists(dir() / directory)) return files;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir() / directory)) {
      names.insert(entry.path().filename().string());
    }
    for (const std::string& name : names) {
      files.push_back({{"name", name}, {"size", fs::file_size(dir() / directory / name)}});
    }
    return files;
  };
  // The files as the line lists them, in the same order.
  const auto listed = [](nlohmann::json files) {
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a["name"] < b["name"]; });
    return files;
  };
  BinaryRun run = Vorlex({"--json", "-d", "out", "words.dic", "bad.dic", "missing.dic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "");
  std::istringstream lines(run.output);
  std::string text;
  std::vector<nlohmann::json> parsed;
  while (std::getline(lines, text)) parsed.push_back(nlohmann::json::parse(text));
  ASSERT_EQ(parsed.size(), 3u) << run.output;

  const std::string out = std::string("out") + separator;
  EXPECT_EQ(parsed[0]["package"], "words.dic");
  EXPECT_EQ(parsed[0]["ok"], true);
  EXPECT_EQ(parsed[0]["directory"], out + "words");
  EXPECT_FALSE(parsed[0].contains("kind"));
  EXPECT_EQ(parsed[0]["files"].size(), 5u);
  EXPECT_EQ(listed(parsed[0]["files"]), onDisk("out/words"));
  EXPECT_EQ(onDisk("out/words")[3], nlohmann::json({{"name", "words.da3"}, {"size", Words().size()}}));

  // What a damaged block leaves, and nothing it took back.
  EXPECT_EQ(parsed[1]["ok"], false);
  EXPECT_EQ(parsed[1]["kind"], "decompress_block");
  EXPECT_EQ(parsed[1]["errno"], 0);
  EXPECT_EQ(parsed[1]["error"], "block 2 of 3 (da2, bytes 512-639): cannot decompress");
  EXPECT_EQ(parsed[1]["part"], "da2");
  EXPECT_FALSE(parsed[1]["files"].empty());
  EXPECT_EQ(listed(parsed[1]["files"]), onDisk("out/bad"));

  EXPECT_EQ(parsed[2]["kind"], "open_package");
  EXPECT_EQ(parsed[2]["errno"], 2);
  EXPECT_EQ(parsed[2]["files"], nlohmann::json::array());

  // No directory to name when its name cannot be made.
  run = Vorlex({"--json", "-d", "out", std::string(300, 'x') + ".dic"});
  EXPECT_EQ(run.status, 1);
  nlohmann::json line = nlohmann::json::parse(run.output);
  EXPECT_EQ(line["kind"], "name_too_long");
  EXPECT_FALSE(line.contains("directory"));
  EXPECT_EQ(line["files"], nlohmann::json::array());

  // The failure's file, without -d too; with --raw the word list as stored.
  run = Vorlex({"--json", "--raw", "words.dic", "out"});
  EXPECT_EQ(run.status, 1);
  line = nlohmann::json::parse(run.output);
  EXPECT_EQ(line["kind"], "directory_exists");
  EXPECT_EQ(line["path"], "out");
  run = Vorlex({"--json", "--raw", "words.dic", "raw"});
  EXPECT_EQ(run.status, 0);
  line = nlohmann::json::parse(run.output);
  EXPECT_EQ(listed(line["files"]), onDisk("raw"));
  EXPECT_EQ(onDisk("raw")[3], nlohmann::json({{"name", "raw.da3"}, {"size", Part(3).size()}}));
}

// "." and ".." name the files after the directory they stand for, never
// as hidden "..xml" or "...xml".
TEST_P(Modes, ADotDirectoryGivesItsRealName) {
  struct Case {
    const char* within;  // where vorlex runs, made first
    std::vector<std::string> arguments;
    const char* written;  // the directory the files go to, named after it
  };
  const Case cases[] = {
      {"t1", {"-q", "-f", "../words.dic", "."}, "t1"},
      {"t2/sub", {"-q", "-f", "../../words.dic", ".."}, "t2"},
      {"", {"-q", "-f", "words.dic", "t3/sub/./"}, "t3/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    fs::create_directories(dir() / c.written);
    fs::create_directories(dir() / c.within);
    const BinaryRun run = GetParam()->Run(c.arguments, dir() / c.within);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    const fs::path written = dir() / c.written;
    const std::string name = written.filename().string();
    EXPECT_EQ(ReadFileBytes(written / (name + ".xml")), Xml());
    EXPECT_EQ(ReadFileBytes(written / (name + ".da0")), Part(0));
    EXPECT_EQ(ReadFileBytes(written / (name + ".da3")), Words());
    for (const auto& entry : fs::recursive_directory_iterator(dir())) {
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    }
  }
}

TEST_P(Modes, DashDMakesItsMissingParentsAndNamesWhatStandsInTheWay) {
  BinaryRun run = Vorlex({"-q", "-d", "a/b/c", "words.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadFileBytes(dir() / "a" / "b" / "c" / "words" / "words.da1"), Part(1));

  WriteFileBytes(dir() / "file", "x");
  struct Case {
    const char* directory;
    const char* inTheWay;
  };
  for (const Case& c : {Case{"file/b/c", "file"}, Case{"a/file", "a/file"},
                        Case{"a/b/c/words/words.xml/d", "a/b/c/words/words.xml"}}) {
    SCOPED_TRACE(c.directory);
    if (std::string(c.inTheWay) == "a/file") WriteFileBytes(dir() / "a" / "file", "x");
    const std::set<std::string> before = Tree(dir());
    run = Vorlex({"-q", "-d", c.directory, "words.dic"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "vorlex: " + std::string(c.inTheWay) + ": Output path is not a directory\n");
    EXPECT_EQ(Tree(dir()), before);
  }
}

// Names in any script come out as given (UTF-8 on this side of wine) in
// every line that shows one.
TEST_P(Modes, ShowsNamesInAnyScript) {
  const std::string separator = windows() ? "\\" : "/";
  for (const std::string name : {"Словарь", "Λεξικό", "日本語", "📚"}) {
    SCOPED_TRACE(name);
    const std::string package = name + ".dic";
    fs::copy_file(dir() / "words.dic", dir() / package);

    BinaryRun run = Vorlex({"-t", package});
    EXPECT_EQ(run.output, package + ": OK\n");
    run = Vorlex({"-l", package});
    EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), package + "\n");
    run = Vorlex({"-l", "--json", package});
    EXPECT_EQ(nlohmann::json::parse(run.output)["package"], package);
    run = Vorlex({"-t", "--json", "нет " + package});
    EXPECT_EQ(nlohmann::json::parse(run.output)["package"], "нет " + package);
    run = Vorlex({"-t", "нет " + package});
    EXPECT_EQ(run.errors.substr(0, run.errors.find(" (")),
              "vorlex: нет " + package + ": Cannot open source file");

    run = Vorlex({"-d", "Выход", package});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, package + ": extracted to Выход" + separator + name + "\n");
    EXPECT_EQ(ReadFileBytes(dir() / "Выход" / name / (name + ".da1")), Part(1));
    run = Vorlex({"-d", "Выход", package});
    EXPECT_EQ(run.errors, "vorlex: " + package + ": Выход" + separator + name +
                              ": Directory already exists (-f extracts into it; -d DIR into a new directory inside DIR)\n");
  }
}

// -l is one text: on Windows the path and the dictionary's name in UTF-8,
// not the name in the ANSI code page, which lacks Cyrillic; the name's
// references are resolved, and JSON has the name whatever the code page.
TEST_P(Modes, ListsAPackageAsOneTextWithItsNameResolved) {
  PackageLayout layout;
  layout.stream = Bytes(16, 0);
  layout.xml = Utf16Le(u"<d name=\"Словарь &amp; Co\"/>");
  WriteFileBytes(dir() / "Выход.dic", AsString(WritePackage(layout).bytes));
  BinaryRun run = Vorlex({"-l", "Выход.dic"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.output.starts_with("Выход.dic\n")) << run.output;
  EXPECT_NE(run.output.find("\n  name            Словарь & Co\n"), std::string::npos) << run.output;
  run = Vorlex({"-l", "--json", "Выход.dic"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const nlohmann::json line = nlohmann::json::parse(run.output);
  EXPECT_EQ(line["package"], "Выход.dic");
  EXPECT_EQ(line["name"], "Словарь & Co");
}

// In code pages 1251 and 932 (natively: their locales), -p words gives the
// texts in the locale's set; -l stays UTF-8 on Windows, as every message
// there, and natively gives the name in the locale's set. One run each per
// code page, as runs under wine are slow.
TEST_P(Modes, PipesAndListsInTheLocalesCharacterSet) {
  const struct {
    const char* locale;
    std::u16string name;
  } cases[] = {
      {"ru_RU.CP1251", u"Словарь"},
      {"ja_JP.SHIFT_JIS", u"日本語の辞書"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    PackageLayout layout;
    AppendWordRecord(layout.stream, c.name);
    AppendWordRecord(layout.stream, u"abc");
    layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
    layout.xml = Utf16Le(u"<d name=\"" + c.name + u"\"/>");
    WriteFileBytes(dir() / "l.dic", AsString(WritePackage(layout).bytes));
    const RunOptions options = {.locale = c.locale};

    BinaryRun run = GetParam()->Run({"-p", "words", "l.dic"}, dir(), options);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, Encoded(*GetParam(), c.name + u"\nabc\n", c.locale));
    run = GetParam()->Run({"-l", "l.dic"}, dir(), options);
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::string name = windows() ? Utf8(c.name) : Encoded(*GetParam(), c.name, c.locale);
    EXPECT_NE(run.output.find("\n  name            " + name + "\n"), std::string::npos)
        << run.output;
  }
}

// In an 8-bit locale the bytes 0x80 to 0x9F are C1 controls (0x9B starts a
// sequence as ESC [ does): a file's name or a dictionary's holding them
// shows '?' in their place, as a control of any other set does.
TEST_P(Modes, ShowsNoControlOfAnEightBitSet) {
  PackageLayout layout;
  AppendWordRecord(layout.stream, u"abc");
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
  layout.xml = Utf16Le(u"<d name=\"a\u009B2Jb\u0085c\u00E9\"/>");
  WriteFileBytes(dir() / "l.dic", AsString(WritePackage(layout).bytes));
  const RunOptions options = {.locale = "fr_FR.ISO-8859-1"};
  BinaryRun run = GetParam()->Run({"-l", "l.dic"}, dir(), options);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::string e = windows() ? "\xc3\xa9" : "\xe9";
  EXPECT_NE(run.output.find("\n  name            a?2Jb?c" + e + "\n"), std::string::npos)
      << run.output;
  // -e chooses the output's set, not the terminal's.
  run = GetParam()->Run({"-e", "UTF-8", "-l", "l.dic"}, dir(), options);
  EXPECT_EQ(run.output.find("\x9b"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\x85"), std::string::npos) << run.output;
  if (windows()) return;  // names there are UTF-8, whose C1 the cases above cover
  fs::copy_file(dir() / "l.dic", dir() / "a\x9b" "2J.dic");
  run = GetParam()->Run({"-t", "a\x9b" "2J.dic"}, dir(), options);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "a?2J.dic: OK\n");
}

// A terminal (under wine, a console) shows names as characters. The names
// stay within the BMP: wine's console shows a character beyond it as two
// replacement characters. The progress display, drawn on a terminal, is
// left out: the lines are what this checks.
TEST_P(Modes, ShowsNamesOnATerminal) {
  fs::copy_file(dir() / "words.dic", dir() / "Λεξικό Словарь.dic");
  const BinaryRun run =
      GetParam()->Run({"--no-progress", "-t", "Λεξικό Словарь.dic", "日本語.dic"}, dir(),
                      {.terminal = true});
  EXPECT_EQ(run.status, 1);
  static const std::regex kControls("\x1b\\[[?0-9;]*[A-Za-z]|\r");
  const std::string shown = std::regex_replace(run.output, kControls, "");
  EXPECT_EQ(shown.substr(0, shown.find(" (")),
            "Λεξικό Словарь.dic: OK\nvorlex: 日本語.dic: Cannot open source file");
}

// --progress draws on standard error even into a pipe; standard output stays
// as it is.
TEST_P(Modes, DrawsProgressOnStandardErrorWhenAskedFor) {
  BinaryRun run = Vorlex({"--progress", "-q", "-f", "words.dic", "out"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_TRUE(run.errors.starts_with("\rwords.dic [....................]   0%  ")) << run.errors;
  EXPECT_TRUE(run.errors.ends_with(std::string(50, ' ') + "\r")) << run.errors;
  EXPECT_EQ(ReadFileBytes(dir() / "out" / "out.da1"), Part(1));

  run = Vorlex({"--progress", "-t", "words.dic", "words.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "words.dic: OK\nwords.dic: OK\n");
  EXPECT_NE(run.errors.find("\r1/2 words.dic ["), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("\r2/2 words.dic ["), std::string::npos) << run.errors;

  // Neither into a pipe by default, nor with -l.
  run = Vorlex({"-t", "words.dic"});
  EXPECT_EQ(run.errors, "");
  run = Vorlex({"--progress", "-l", "words.dic"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errors, "vorlex: '--progress' cannot be used with '-l'\n" + kHint);
}

// What a terminal shows of text: each carriage return goes back to the start
// of the line, and what follows writes over it.
std::string Screen(const std::string& text) {
  std::string screen, line;
  size_t column = 0;
  for (const char c : text) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      screen += line + "\n";
      line.clear();
      column = 0;
    } else {
      if (column == line.size()) line += c; else line[column] = c;
      ++column;
    }
  }
  return screen + line;
}

// On a terminal the display is shown without being asked for, and each
// package's line is cleared before its result (on standard output) or its
// failure (on standard error) is written.
TEST_P(Modes, ClearsTheProgressOnATerminalBeforeEachResult) {
  const BinaryRun run =
      GetParam()->Run({"-d", "out", "words.dic", "bad.dic"}, dir(), {.terminal = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("1/2 words.dic ["), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("2/2 bad.dic ["), std::string::npos) << run.output;
  // wine's console redraws what it shows with control sequences of its own.
  if (windows()) return;
  const std::string screen = Screen(run.output);
  EXPECT_EQ(screen.substr(0, screen.find(": cannot decompress")),
            "words.dic: extracted to out/words\n"
            "vorlex: bad.dic: block 2 of 3 (da2, bytes 512-639)")
      << screen;
}

// The words read back with the C library's iconv, split at each zero byte;
// every word, the one with a line break too, comes out whole.
TEST_P(Modes, EndsEachPipedWordWithAZeroByteWithZ) {
  const std::u16string words[] = {u"un", u"deux\ntrois", u"\u0441\u043b\u043e\u0432\u043e"};
  PackageLayout layout;
  for (const std::u16string& word : words) AppendWordRecord(layout.stream, word);
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
  WriteFileBytes(dir() / "lines.dic", AsString(WritePackage(layout).bytes));

  for (const char* charset : {"UTF-8", "windows-1251"}) {
    SCOPED_TRACE(charset);
    const BinaryRun run = Vorlex({"-e", charset, "-zp", "words", "lines.dic"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> read;
    for (size_t at = 0, end; (end = run.output.find('\0', at)) != std::string::npos; at = end + 1) {
      read.push_back(FromCharset(run.output.substr(at, end - at), charset));
    }
    ASSERT_TRUE(run.output.ends_with('\0'));
    ASSERT_EQ(read.size(), std::size(words));
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], Utf8(words[i]));
  }
  EXPECT_EQ(Vorlex({"-p", "words", "--null", "words.dic"}).output, Words() + '\0');
}

// A data part is binary: a terminal as standard output is refused before
// the package is read, while the texts still go there.
TEST_P(Modes, RefusesToWriteAPartToATerminal) {
  for (const char* part : {"da0", "da1", "da2", "da3"}) {
    SCOPED_TRACE(part);
    const BinaryRun run = GetParam()->Run({"-p", part, "words.dic"}, dir(), {.terminal = true});
    EXPECT_EQ(run.status, 2);
    // wine's console wraps at its width and adds control sequences.
    static const std::regex kDrawing("\x1b\\[[?0-9;]*[A-Za-z]|\r|\n");
    const std::string shown = std::regex_replace(run.output, kDrawing, "");
    EXPECT_NE(shown.find("vorlex: part '" + std::string(part) +
                         "' is binary and standard output is a terminal: send it to a file "
                         "('> FILE') or a program ('| COMMAND')"),
              std::string::npos)
        << run.output;
    const std::string bytes = Part(part[2] - '0');
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(run.output.find(bytes.substr(0, 16)), std::string::npos);
    // Into a pipe it goes as before.
    EXPECT_EQ(Vorlex({"-p", part, "words.dic"}).output, bytes);
  }
  for (const char* part : {"xml", "words"}) {
    SCOPED_TRACE(part);
    const BinaryRun run = GetParam()->Run({"-p", part, "words.dic"}, dir(), {.terminal = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(part == std::string("words") ? "mot" : "<"), std::string::npos);
  }
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

// In windows-1251 (natively its locale, under wine the code page its
// language gives) the words and the XML lose what the set lacks: counted
// and said on standard error after the package's own line, carried in
// JSON, and with --strict a failure that leaves what a failed conversion
// leaves. The words are read back with the C library's iconv. A "?" of the
// text's own and a lone surrogate are not counted.
TEST_P(Modes, SaysHowManyWordsLostCharacters) {
  auto write = [&](const char* name, const std::u16string& xml) {
    PackageLayout layout;
    for (const char16_t* word : {u"Словарь", u"日本", u"été", u"abc", u"a?\xD800"}) {
      AppendWordRecord(layout.stream, word);
    }
    layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
    layout.xml = Utf16Le(xml);
    WriteFileBytes(dir() / name, AsString(WritePackage(layout).bytes));
    return AsString(layout.stream);
  };
  write("l.dic", u"<d>日本</d>");
  const std::string stream = write("w.dic", u"<d/>");
  const RunOptions cp1251 = {.locale = "ru_RU.CP1251"};
  auto run = [&](const std::vector<std::string>& arguments) {
    return GetParam()->Run(arguments, dir(), cp1251);
  };
  const std::string words =
      "vorlex: l.dic: 2 of 5 words lost characters to '?' in windows-1251; -e UTF-8 keeps them\n";
  const std::string xml = "vorlex: l.dic: 2 characters of the XML description lost to '?' in "
                          "windows-1251; -e UTF-8 keeps them\n";

  BinaryRun result = run({"-p", "words", "l.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(FromCharset(result.output, "CP1251"), "Словарь\n??\nete\nabc\na??\n");
  EXPECT_EQ(result.errors, words);

  result = run({"-t", "l.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "l.dic: OK\n");
  EXPECT_EQ(result.errors, words + xml);

  result = run({"-t", "--json", "l.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  const nlohmann::json parsed = nlohmann::json::parse(result.output);
  EXPECT_EQ(parsed["words"], 5);
  EXPECT_EQ(parsed["words_lost"], 2);
  EXPECT_EQ(parsed["word_characters_lost"], 4);
  EXPECT_EQ(parsed["xml_characters_lost"], 2);

  result = run({"-q", "-d", "out", "l.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, words + xml);
  EXPECT_EQ(FromCharset(ReadFileBytes(dir() / "out" / "l" / "l.da3"), "CP1251"),
            "Словарь??eteabca??");

  result = run({"-e", "UTF-8", "-d", "utf8", "l.dic"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(ReadFileBytes(dir() / "utf8" / "l" / "l.da3"), "Словарь日本étéabca?\uFFFD");

  // Strict: the words before the first that would lose one; the XML file
  // not made; the word list as extracted, the other files whole. The
  // failure names where the word would have gone, after a line break or not.
  result = run({"--strict", "-p", "words", "w.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(FromCharset(result.output, "CP1251"), "Словарь\n");
  EXPECT_EQ(result.errors,
            "vorlex: w.dic: Word has characters the output's character set lacks [p0=8,p1=34]\n");
  const std::string lostWord =
      "Word has characters the output's character set lacks [p0=7,p1=34]\n";
  result = run({"--strict", "-t", "--json", "w.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(nlohmann::json::parse(result.output)["error"], lostWord.substr(0, lostWord.size() - 1));

  result = run({"--strict", "-d", "strict", "l.dic", "w.dic"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors,
            "vorlex: l.dic: Xml data has characters the output's character set lacks\n"
            "vorlex: w.dic: " + lostWord);
  std::set<std::string> tree = Tree(dir() / "strict");
  EXPECT_EQ(tree, (std::set<std::string>{"l", "w", "w/w.xml", "w/w.da0", "w/w.da1", "w/w.da2",
                                         "w/w.da3"}));
  EXPECT_EQ(ReadFileBytes(dir() / "strict" / "w" / "w.da3"), stream);

  // -l: the name's own characters, a reference's too; on Windows the
  // listing is UTF-8 and loses none.
  write("n.dic", u"<d lang='ru' name='Словарь &#x65E5;本'/>");
  result = run({"-l", "n.dic"});
  EXPECT_EQ(result.status, 0);
  const std::string listed =
      windows() ? result.output : FromCharset(result.output, "CP1251");
  EXPECT_NE(listed.find(windows() ? "  name            Словарь 日本\n"
                                  : "  name            Словарь ??\n"),
            std::string::npos) << listed;
  EXPECT_EQ(result.errors, windows() ? ""
                                     : "vorlex: n.dic: 2 characters of the dictionary's name lost "
                                       "to '?' in windows-1251; -e UTF-8 keeps them\n");
  result = run({"--strict", "-l", "n.dic"});
  EXPECT_EQ(result.status, windows() ? 0 : 1);
  if (!windows()) {
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "vorlex: n.dic: Dictionary name has characters the output's character set lacks\n");
  }
}

// With -z a U+0000 inside a word is lost to "?", so that the zero bytes
// split the output into the words; at a word's end it is dropped, as ever.
TEST_P(Modes, NeverSplitsAWordWithZ) {
  PackageLayout layout;
  AppendWordRecord(layout.stream, std::u16string(u"a\0b", 3));
  AppendWordRecord(layout.stream, std::u16string(u"c\0", 2));
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
  WriteFileBytes(dir() / "z.dic", AsString(WritePackage(layout).bytes));
  BinaryRun run = Vorlex({"-zp", "words", "z.dic"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string("a?b\0c\0", 6));
  EXPECT_EQ(run.errors, "vorlex: z.dic: 1 of 2 words lost characters to '?' in " +
                            std::string(windows() ? "windows-1252; -e UTF-8 keeps them\n" : "UTF-8\n"));
  run = Vorlex({"--strict", "-zp", "words", "z.dic"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  run = Vorlex({"-p", "words", "z.dic"});
  EXPECT_EQ(run.output, std::string("a\0b\nc\n", 6));
  EXPECT_EQ(run.errors, "");
}

// Sets are told apart by what they make of ASCII, not by name; the names
// differ where the system's converter does. The sets without "é" say that
// the one text lost characters.
TEST_P(Modes, RefusesACharacterSetThatDoesNotWriteAsciiAsItself) {
  const std::vector<std::string> accepted =
      windows() ? std::vector<std::string>{"UTF-8", "windows-1251", "28595", "KOI8-R",
                                           "Shift_JIS", "936"}
                : std::vector<std::string>{"UTF-8", "windows-1251", "ISO-8859-5", "KOI8-R",
                                           "Shift_JIS", "GB18030", "EUC-JP"};
  const std::map<std::string, std::string> lacksAccent = {
      {"windows-1251", "windows-1251"}, {"ISO-8859-5", "ISO-8859-5"}, {"28595", "ISO-8859-5"},
      {"KOI8-R", "KOI8-R"}, {"Shift_JIS", "Shift_JIS"}};
  const std::vector<std::string> refused =
      windows() ? std::vector<std::string>{"1200", "UTF-16BE", "65000", "UTF-7"}
                : std::vector<std::string>{"UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32",
                                           "UTF-7", "UCS-2", "IBM037", "CP037",
                                           // Escape and shift bytes for letters.
                                           "ISO-2022-JP", "ISO-2022-JP-2", "ISO-2022-JP-3",
                                           "ISO-2022-CN", "ISO-2022-CN-EXT", "ISO-2022-KR"};
  for (const std::string& name : accepted) {
    SCOPED_TRACE(name);
    const BinaryRun run = Vorlex({"-e", name, "-p", "words", "words.dic"});
    EXPECT_EQ(run.status, 0);
    const auto label = lacksAccent.find(name);
    EXPECT_EQ(run.errors, label == lacksAccent.end()
                              ? ""
                              : "vorlex: words.dic: 1 of 1 word lost characters to '?' in " +
                                    label->second + "; -e UTF-8 keeps them\n");
  }
  for (const std::string& name : refused) {
    SCOPED_TRACE(name);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-e", name, "-p", "words", "words.dic"},
          std::vector<std::string>{"--charset=" + name, "-d", "out", "words.dic"},
          std::vector<std::string>{"-e", name, "-t", "words.dic"}}) {
      const BinaryRun run = Vorlex(arguments);
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors, "vorlex: character set '" + name +
                                "' does not write ASCII as itself, one byte a character, and the "
                                "rest without escape or shift bytes (UTF-8, "
                                "windows-1251, ISO-8859-5, KOI8-R, Shift_JIS, GB18030, EUC-JP and "
                                "the like do)\n" + kHint);
    }
  }
  EXPECT_EQ(Tree(dir()), kPackagesOnly);
}

TEST_P(Modes, ConvertsToTheCharacterSetAsked) {
  const BinaryRun run =
      Vorlex({"-e", windows() ? "28591" : "ISO-8859-1", "-d", "latin", "words.dic"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(ReadFileBytes(dir() / "latin" / "words" / "words.da3"),
            "mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot \xE9t\xE9 mot ");
  EXPECT_EQ(ReadFileBytes(dir() / "latin" / "words" / "words.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d>\xE9t\xE9</d>");
}

// A link at an output's name is refused, never written through, whatever it
// leads to; one as the output directory too. Part 3's texts replace a link
// at their name as they replace a file, by a rename: the link goes, what it
// led to stays. Under wine these are the Unix links it keeps Windows ones as.
TEST_P(Modes, NeverWritesThroughASymbolicLink) {
  const std::string separator = windows() ? "\\" : "/";
  const std::string refused =
      windows() ? " (The filename cannot be resolved)" : " (Too many levels of symbolic links)";
  struct Case {
    std::string link;      // made in the run's directory, its parents first
    std::string leadsTo;   // relative to the link
    std::vector<std::string> arguments;
    std::string error;     // after "vorlex: words.dic: "; empty when the run succeeds
  };
  const std::string inWords = "words" + separator;
  const Case cases[] = {
      {"words/words.da1", "../victim", {"-f", "words.dic"},
       inWords + "words.da1: Cannot create data file" + refused},
      {"words/words.da3", "../victim", {"-f", "-r", "words.dic"},
       inWords + "words.da3: Cannot create data file" + refused},
      {"words/words.xml", "../elsewhere", {"-f", "words.dic"},
       inWords + "words.xml: Cannot create xml file" + refused},
      {"words", "elsewhere", {"-f", "words.dic"}, "words: Output path is not a directory"},
      {"out/words", "../elsewhere", {"-f", "-d", "out", "words.dic"},
       "out" + separator + "words: Output path is not a directory"},
      {"words/words.da3", "../victim", {"-f", "words.dic"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " " + c.arguments.front());
    for (const char* made : {"words", "out", "elsewhere"}) fs::remove_all(dir() / made);
    fs::create_directory(dir() / "elsewhere");
    WriteFileBytes(dir() / "victim", "keep");
    fs::create_directories((dir() / c.link).parent_path());
    fs::create_symlink(c.leadsTo, dir() / c.link);
    const BinaryRun run = Vorlex(c.arguments);
    EXPECT_EQ(run.errors, c.error.empty() ? "" : "vorlex: words.dic: " + c.error + "\n");
    EXPECT_EQ(run.status, c.error.empty() ? 0 : 1);
    EXPECT_EQ(ReadFileBytes(dir() / "victim"), "keep");
    EXPECT_TRUE(fs::is_empty(dir() / "elsewhere"));
    if (c.error.empty()) {
      EXPECT_EQ(ReadFileBytes(dir() / c.link), Words());
    } else {
      EXPECT_TRUE(fs::is_symlink(dir() / c.link));
    }
  }
}

// Lines that cannot reach standard output fail the run, as gzip -l does,
// instead of vanishing with exit status 0.
TEST(Modes, AFullStandardOutputFailsTheRun) {
  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "w.dic", AsString(MakeExamplePackage().built.bytes));
  for (const std::string options : {"-l", "-l --json", "-t", "-t --json", "-d out"}) {
    SCOPED_TRACE(options);
    const BinaryRun run = RunBinary(
        "/bin/sh", {"-c", std::string(VORLEX_BINARY) + " " + options + " w.dic w.dic >/dev/full"},
        temp.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "vorlex: w.dic: Cannot write to standard output (No space left on device)\n");
    fs::remove_all(temp.path() / "out");
  }
}

// A pipe whose reader went away ends the run at once and without a word,
// with the status a process that SIGPIPE ended has, as gzip and unzip end.
TEST(Modes, AClosedPipeEndsTheRunQuietly) {
  TemporaryDirectory temp;
  PackageLayout layout;
  layout.blockSize = 0x10000;
  layout.stream = PatternBytes(size_t{1} << 20, 7);  // more than a pipe holds
  layout.partSize = {1u << 20, 0, 0, 0};
  WriteFileBytes(temp.path() / "big.dic", AsString(WritePackage(layout).bytes));
  const BinaryRun run = RunBinary(
      "/bin/bash",
      {"-c", std::string(VORLEX_BINARY) + " -p da0 big.dic | true; echo \"${PIPESTATUS[0]}\""},
      temp.path());
  EXPECT_EQ(run.output, "141\n");
  EXPECT_EQ(run.errors, "");
}

// JSON is UTF-8 in any locale and with any -e: names are converted from the
// locale's set, the dictionary's name has its references resolved, and a
// file name's bytes that do not decode come back through Python's json and
// os.fsencode.
TEST(Modes, JsonIsUtf8WhateverTheLocale) {
  TemporaryDirectory temp;
  PackageLayout layout;
  layout.stream = Bytes(16, 0);
  layout.xml = Utf16Le(u"<d name=\"Словарь &amp; Co &#x416;\" from=\"ru\"/>");
  const std::string package = AsString(WritePackage(layout).bytes);
  const std::string koi8Name = "\xf3\xcc\xcf\xd7\xc1\xd2\xd8.dic";  // Словарь.dic in KOI8-R
  for (const std::string& name : {std::string("bad\xff\xfe.dic"), std::string("bad\xfe\xff.dic"),
                                   koi8Name}) {
    WriteFileBytes(temp.path() / name, package);
  }
  const std::string decode =
      "import json, os, sys\n"
      "for line in sys.stdin:\n"
      "    o = json.loads(line)\n"
      "    sys.stdout.buffer.write(os.fsencode(o['package']) + b'|' + o['name'].encode() + b'\\n')\n";
  const auto listed = [&](const std::string& locale, const std::string& options,
                          const std::string& names) {
    return RunBinary("/bin/sh",
                     {"-c", "LC_ALL=" + locale + " " + VORLEX_BINARY + " -l --json " + options +
                                " " + names + " | LC_ALL=C.UTF-8 /usr/bin/python3 -c \"$0\"",
                      decode},
                     temp.path());
  };
  const std::string resolved = "Словарь & Co Ж";
  BinaryRun run = listed("C.UTF-8", "", "bad*.dic");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output, "bad\xfe\xff.dic|" + resolved + "\nbad\xff\xfe.dic|" + resolved + "\n");

  // In a KOI8-R locale the name is KOI8-R bytes, which JSON gives as text.
  for (const char* options : {"", "-e windows-1251"}) {
    SCOPED_TRACE(options);
    run = RunBinary("/bin/sh", {"-c", "LC_ALL=ru_RU.KOI8-R " + std::string(VORLEX_BINARY) +
                                          " -l --json " + options + " " + koi8Name},
                    temp.path());
    EXPECT_EQ(run.status, 0) << run.errors;
    const nlohmann::json line = nlohmann::json::parse(run.output);
    EXPECT_EQ(line["package"], "Словарь.dic");
    EXPECT_EQ(line["name"], resolved);
  }
  // The text form resolves them too, in the output's set.
  run = RunBinary("/bin/sh", {"-c", "LC_ALL=ru_RU.KOI8-R " + std::string(VORLEX_BINARY) + " -l " +
                                        koi8Name},
                  temp.path());
  EXPECT_NE(FromCharset(run.output, "KOI8-R").find("\n  name            " + resolved + "\n"),
            std::string::npos)
      << run.output;
}

// -d's directory may be a link to one (the user's own choice), and only the
// directory made counts against the name limit, not the package's path.
TEST(Modes, DirectoryMayBeALinkAndThePackagePathLong) {
  TemporaryDirectory temp;
  const ExamplePackage example = MakeExamplePackage();
  const fs::path deep = temp.path() / std::string(200, 'd') / std::string(100, 'e');
  fs::create_directories(deep);
  WriteFileBytes(deep / "w.dic", AsString(example.built.bytes));
  fs::create_directory(temp.path() / "real");
  fs::create_directory_symlink("real", temp.path() / "lnk");
  const std::string package = fs::relative(deep / "w.dic", temp.path()).string();
  ASSERT_GT(package.size(), 255u);
  const BinaryRun run = NativeRunner().Run({"-d", "lnk", package}, temp.path());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, package + ": extracted to lnk/w\n");
  EXPECT_EQ(ReadFileBytes(temp.path() / "real" / "w" / "w.da3"), example.wordsUtf8);
}

}  // namespace
}  // namespace vorlex::testing
