// Whole runs in memory: arguments, output names, what is printed and left on
// disk, and packages that are damaged or describe impossible data.
#include <gtest/gtest.h>

#include "example_package.h"
#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package/package_header.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

// Runs the extractor from its arguments to its last message against a platform held in memory. A
// test puts package bytes into a MemoryPlatform, calls RunInMemory and then asks the same platform
// for the output, the files and the count of calls, so each case starts with a fresh one. Status 2
// goes with the usage text, 1 with a run that was refused or failed, 0 with a finished one. The
// expected files are slices of the stream the package was built from, or its texts in UTF-8.
TEST(ExtractionRun, ArgumentsThatDoNotFitGetTheUsageText) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/raw"},
      {"a.dic", "out", "extra"},
      {"a.dic", "/raw", "out"},  // "/raw" counts only as the last argument
      {"a.dic", "out", "x", "/raw"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.size());
    MemoryPlatform platform;
    EXPECT_EQ(RunInMemory(platform, arguments), 2);
    EXPECT_EQ(platform.Output(), kBannerText + kUsageText);
    // A call count of 0 shows that a bad command line is turned down before any file is touched.
    EXPECT_EQ(platform.CallCount(), 0);
    ExpectReleased(platform);
  }
}

// Every argument is read: an option past the 127th makes the options form,
// which takes thousands of packages (a shell glob) whole. Without one, the
// classic form reads its first 127, as it always has, which are its usage
// text whichever they are.
TEST(ExtractionRun, ReadsEveryArgumentAndTheClassicFormItsFirst127) {
  const ExamplePackage example = MakeExamplePackage();
  constexpr size_t kPackages = 3000;
  std::vector<std::string> packages(kPackages, "words.dic");
  // One missing package in the middle shows that a failure does not end the run: the 1499 after it
  // must still be listed.
  packages[1500] = "missing.dic";

  for (const char* last : {"words.dic", "/raw"}) {
    SCOPED_TRACE(last);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    // With kMaxClassicArguments names in front, the last argument is the 128th, one past what the
    // classic form reads. Neither value of it is an option, so both runs stay in the classic form.
    std::vector<std::string> arguments(kMaxClassicArguments, "words.dic");
    arguments.push_back(last);
    EXPECT_EQ(RunInMemory(platform, arguments), 2);
    EXPECT_EQ(platform.Output(), kBannerText + kUsageText);
    EXPECT_EQ(platform.CallCount(), 0);
  }

  MemoryPlatform platform;
  platform.AddFile("words.dic", example.built.bytes);
  std::vector<std::string> arguments = packages;
  arguments.push_back("-l");
  EXPECT_EQ(RunInMemory(platform, arguments), 1);
  size_t listed = 0;
  // Counting the name together with its line break gives one hit for each listed package: 3000
  // less the missing one, 2999.
  for (size_t at = platform.Output().find("words.dic\n"); at != std::string::npos;
       at = platform.Output().find("words.dic\n", at + 1)) {
    ++listed;
  }
  EXPECT_EQ(listed, kPackages - 1);
  EXPECT_TRUE(platform.ErrorOutput().starts_with("vorlex: missing.dic: Cannot open source file ("))
      << platform.ErrorOutput();
  ExpectReleased(platform);
}

TEST(ExtractionRun, AFailedSplitGetsTheUsageText) {
  MemoryPlatform platform;
  ArgumentTable table;
  // Calls RunExtraction directly, with a table that was not filled and a count of 0, which must
  // end as an empty command line does.
  EXPECT_EQ(RunExtraction(platform, table, 0), 2);
  EXPECT_EQ(platform.Output(), kBannerText + kUsageText);
}

// Only "/raw" spelled so, and only last, is the raw switch.
TEST(ExtractionRun, TakesOtherSpellingsOfTheSwitchAsTheOutputDirectory) {
  const ExamplePackage example = MakeExamplePackage();
  for (const char* directory : {"/RAW", "/Raw"}) {
    SCOPED_TRACE(directory);
    MemoryPlatform platform;
    platform.AddFile("words.dic", example.built.bytes);
    EXPECT_EQ(RunInMemory(platform, {"words.dic", directory}), 0);
    EXPECT_EQ(platform.Output(), kCompletedRun);
    // The directory also names the files in it: "/RAW" leads to /RAW/RAW.da3. Its text is UTF-8,
    // which shows that the raw switch did not take effect.
    EXPECT_EQ(platform.FileText(std::string(directory) + directory + ".da3"), example.wordsUtf8);
    ExpectReleased(platform);
  }
}

TEST(ExtractionRun, WritesEveryPartOfTheWorkedExample) {
  for (uint32_t version : {0u, kShiftedLayoutVersion}) {
    for (bool raw : {false, true}) {
      SCOPED_TRACE(version + raw);
      const ExamplePackage example = MakeExamplePackage(version);
      MemoryPlatform platform;
      platform.AddFile("words.dic", example.built.bytes);
      std::vector<std::string> arguments = {"words.dic"};
      if (raw) arguments.push_back("/raw");
      EXPECT_EQ(RunInMemory(platform, arguments), 0);
      EXPECT_EQ(platform.Output(), kCompletedRun);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(platform.FileBytes("/words/words.da" + std::to_string(k)),
                  PartOf(example.stream, kExamplePartSizes, k));
      }
      const Bytes& words = platform.FileBytes("/words/words.da3");
      // Only part 3, the word list, depends on the switch: /raw keeps its stream bytes, and
      // without it the records come out as UTF-8 text. The XML file is UTF-8 either way.
      if (raw) {
        EXPECT_EQ(words, PartOf(example.stream, kExamplePartSizes, 3));
      } else {
        EXPECT_EQ(std::string(words.begin(), words.end()), example.wordsUtf8);
      }
      const Bytes& xml = platform.FileBytes("/words/words.xml");
      EXPECT_EQ(std::string(xml.begin(), xml.end()), example.xmlUtf8);
      ExpectReleased(platform);
    }
  }
}

TEST(ExtractionRun, ExtractsBlocksThatCompressedToMoreThanTheirSize) {
  PackageLayout layout;
  layout.blockSize = 0x100;
  layout.stream = PatternBytes(0x300, 3);  // random bytes do not compress
  // The parts fill the 0x300 bytes exactly and start at 0, 0x80, 0x180 and 0x200. Part 1 therefore
  // crosses from the first block into the second, and part 3 is the whole last block.
  layout.partSize = {0x80, 0x100, 0x80, 0x100};
  const BuiltPackage built = WritePackage(layout);
  // If the first block had not grown, the run could pass without touching the case under test, so
  // the test ends here.
  ASSERT_GT(built.compressedSizes[0], layout.blockSize);
  MemoryPlatform platform;
  platform.AddFile("p.dic", built.bytes);
  EXPECT_EQ(RunInMemory(platform, {"p.dic", "/raw"}), 0);
  EXPECT_EQ(platform.Output(), kCompletedRun);
  EXPECT_EQ(platform.FileBytes("/p/p.da3"), Slice(layout.stream, 0x200, 0x100));
  ExpectReleased(platform);
}

TEST(ExtractionRun, StopsAtTheFirstRefusal) {
  struct Case {
    const char* name;
    std::function<void(MemoryPlatform&)> setUp;
    std::string output;  // after the banner
    // Whether /words is a directory after the run, whoever made it: true in the row where setUp
    // adds it itself.
    bool directoryMade;
  };
  const ExamplePackage example = MakeExamplePackage();
  // The rows go from opening the package through its header to the output directory. Codes 2 and
  // 21 are ENOENT and EISDIR on Linux; a short read is no failed call and shows 0.
  const Case cases[] = {
      {"package missing", [](MemoryPlatform&) {},
       ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=2\n", false},
      {"package is a directory", [](MemoryPlatform& p) { p.AddDirectory("words.dic"); },
       ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=21\n", false},
      {"short header",
       [](MemoryPlatform& p) { p.AddFile("words.dic", Bytes(119, 'L')); },
       ProgressTo(0) + "\nERROR: Cannot read head data from source file!\nERROR=0\n", false},
      {"no magic",
       [&](MemoryPlatform& p) {
         Bytes bytes = example.built.bytes;
         // Only one byte differs from a good package, so the header can be read whole and the
         // format check is what refuses it.
         bytes[1] = 'x';
         p.AddFile("words.dic", bytes);
       },
       ProgressTo(0) + "\nERROR: Unknown format source file!\n", false},
      {"directory exists",
       [&](MemoryPlatform& p) {
         p.AddFile("words.dic", example.built.bytes);
         p.AddDirectory("words");
       },
       ProgressTo(1) + "\nERROR: Directory already exists!\n", true},
      {"file of that name exists",
       [&](MemoryPlatform& p) {
         p.AddFile("words.dic", example.built.bytes);
         // An empty file is enough to block the name. The message is the one for a directory, but
         // /words must not have become one.
         p.AddFile("words", {});
       },
       ProgressTo(1) + "\nERROR: Directory already exists!\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    c.setUp(platform);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    EXPECT_EQ(platform.HasDirectory("/words"), c.directoryMade);
    EXPECT_FALSE(platform.HasFile("words/words.da0"));
    ExpectReleased(platform);
  }
}

TEST(ExtractionRun, RefusesANameTooLongBeforeTouchingAnything) {
  MemoryPlatform platform;
  EXPECT_EQ(RunInMemory(platform, {std::string(300, 'w') + ".dic"}), 1);
  // No progress text comes before the message, and the status is 1 rather than 2, because the
  // arguments have a valid form and only the name is refused.
  EXPECT_EQ(platform.Output(), kBannerText + "\nERROR: Output name is too long!\n");
  EXPECT_EQ(platform.CallCount(), 0);
}

// Damaged packages: each row changes one thing in the example package.
TEST(ExtractionRun, ReportsDamagedPackages) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string output;  // after the banner
    // A value n means that parts 0 to n - 1 are whole and part n failed. With -1 the run ended
    // before any part, so not even words.da0 may exist.
    int completeParts;   // data files that must hold their whole part
  };
  const auto header = [](uint32_t field, uint32_t value) {
    // Captures by value, because the returned function runs later, when this call's field and
    // value are gone.
    return [=](Bytes& p) { SetHeaderField(p, field, value); };
  };
  const auto directoryEntry = [](int block, uint32_t size) {
    // The example's block directory starts at 0xB8 and holds a 4-byte compressed size for each
    // block, so block 1 has its entry at 0xBC.
    return [=](Bytes& p) { PutLe32(p, 0xB8 + 4 * block, size); };
  };
  // No system call failed: the code is 0.
  const std::string partFailure = "\nERROR=0\n";
  // The numbers in the messages follow from the example's layout. 0x280 unpacked bytes in blocks
  // of 0x100 make 3 directory entries, so block data starts at 0xB8 + 12 = 0xC4. The third block
  // starts at 0x204 and takes 0x52 bytes, up to 0x256, more than a file cut to 0x250 holds. A
  // block size of 0x140 leaves 2 entries, so data is looked for at 0xC0. Part 3 starts at 0x220,
  // which leaves it 0x60 bytes, and 0x61 is one too many.
  const Case cases[] = {
      {"block size 0", header(kBlockSizeAt, 0),
       ProgressTo(5) + "\nERROR: Invalid block size in source file!\nERROR=0\n", -1},
      {"directory past the end of the file", header(kDirectoryOffsetAt, 0x1000),
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=0\n", -1},
      {"directory too long for 32 bits",
       [](Bytes& p) {
         // One block for each byte gives 0xFFFFFFFF entries of 4 bytes, 0x3FFFFFFFC bytes in all,
         // which 32 bits would cut to 0xFFFFFFFC.
         SetHeaderField(p, kUnpackedSizeAt, 0xFFFFFFFF);
         SetHeaderField(p, kBlockSizeAt, 1);
       },
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=0\n", -1},
      {"part 3 reaches past the stream", header(kPartSizeAt + 24, 0x61),
       ProgressTo(20) + "\nERROR: Data part lies outside unpacked data! [o=220,s=61]\n" +
           partFailure, 3},
      {"part starts past 4 GiB",
       [](Bytes& p) {
         // Part 0 itself is refused, at offset 0 with size FFFFFFF0, so no part is complete and
         // the later ones are not started.
         SetHeaderField(p, kPartSizeAt, 0xFFFFFFF0u);
       },
       ProgressTo(10) + "\nERROR: Data part lies outside unpacked data! [o=0,s=FFFFFFF0]\n" +
           partFailure, 0},
      {"size above twice the block size", directoryEntry(1, 0x201),
       ProgressTo(12) + "\nERROR: Block data cannot be located in source file! [i=1]\n" +
           partFailure, 1},
      {"block of size 0", directoryEntry(2, 0),
       ProgressTo(15) + "\nERROR: Cannot decompress block data! [p=204,s=0]\n" + partFailure, 2},
      {"damaged deflate data", [](Bytes& p) { p[0xC4 + 4] ^= 0xFF; },
       ProgressTo(10) + "\nERROR: Cannot decompress block data! [p=C4,s=9C]\n" + partFailure, 0},
      {"stream cut short", directoryEntry(0, 8),
       ProgressTo(10) + "\nERROR: Cannot decompress block data! [p=C4,s=8]\n" + partFailure, 0},
      {"block shorter than its expected length", header(kBlockSizeAt, 0x140),
       ProgressTo(10) + "\nERROR: Cannot decompress block data! [p=C0,s=9C]\n" + partFailure, 0},
      {"last block longer than expected", header(kUnpackedSizeAt, 0x27F),
       ProgressTo(15) + "\nERROR: Cannot decompress block data! [p=204,s=52]\n" + partFailure, 2},
      {"block data past the end of the file", [](Bytes& p) { p.resize(0x250); },
       ProgressTo(15) + "\nERROR: Cannot read block data from source file! [p=204,s=52]\n" +
           partFailure, 2},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes package = example.built.bytes;
    c.damage(package);
    MemoryPlatform platform;
    platform.AddFile("words.dic", package);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + ProgressTo(-1) + c.output);
    // The failing part's own file, number completeParts, is checked by neither loop, so a row says
    // nothing about what is left in it.
    for (int k = 0; k < c.completeParts; ++k) {
      EXPECT_EQ(platform.FileBytes("/words/words.da" + std::to_string(k)),
                PartOf(example.stream, kExamplePartSizes, k));
    }
    // No data file after the failing one is created.
    for (int k = c.completeParts + 1; k < 4; ++k) {
      EXPECT_FALSE(platform.HasFile("/words/words.da" + std::to_string(k))) << k;
    }
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
