// Failing platform operations, chosen by the file they touch or the stage the
// run has reached: each failure prints its message and ERROR line with the
// code of the operation that failed, leaves the files as far as they got, and
// leaks nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cerrno>
#include <optional>
#include <algorithm>
#include <cstring>

#include "console/block_place_text.h"
#include "example_package.h"
#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package/block_directory.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;
using Fault = MemoryPlatform::Fault;

constexpr size_t kAbsent = SIZE_MAX;
constexpr size_t kWhole = SIZE_MAX - 1;
const std::vector<size_t> kNoData;
const std::vector<size_t> kAllParts(kExamplePartSizes.begin(), kExamplePartSizes.end());

// Stages, by the one reached before they begin.
constexpr RunStage kAtXml = RunStage::kOutputsPrepared;
constexpr RunStage kAtDirectory = RunStage::kXmlWritten;
constexpr RunStage kAtParts = RunStage::kDirectoryRead;
constexpr RunStage kAtPart3 = RunStage::kPart2Finished;

struct FaultCase {
  Fault fault;
  std::string output;  // after the banner
  bool directoryMade;
  size_t xmlSize;  // bytes the XML file holds: kWhole, kAbsent or a prefix
  // Bytes each data file holds, a prefix of its part (da3 as extracted).
  std::vector<size_t> dataFileSizes;
};

void RunFaultCases(const std::vector<FaultCase>& cases, const std::string& charset,
                   const std::string& xmlText) {
  const ExamplePackage example = MakeExamplePackage();
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << static_cast<int>(c.fault.op) << " on '"
                                      << c.fault.path << "' after stage "
                                      << (c.fault.after ? static_cast<int>(*c.fault.after) : -1)
                                      << " #" << c.fault.nth);
    MemoryPlatform platform;
    platform.SetCharset(charset);
    platform.AddFile("words.dic", example.built.bytes);
    platform.Fail(c.fault);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    EXPECT_EQ(platform.HasDirectory("/words"), c.directoryMade);
    if (c.xmlSize == kAbsent) {
      EXPECT_FALSE(platform.HasFile("/words/words.xml"));
    } else {
      EXPECT_EQ(platform.FileText("/words/words.xml"),
                c.xmlSize == kWhole ? xmlText : xmlText.substr(0, c.xmlSize));
    }
    for (size_t k = 0; k < c.dataFileSizes.size(); ++k) {
      const std::string name = "/words/words.da" + std::to_string(k);
      if (c.dataFileSizes[k] == kAbsent) {
        EXPECT_FALSE(platform.HasFile(name)) << name;
      } else {
        EXPECT_EQ(platform.FileBytes(name),
                  Slice(example.stream, kExamplePartStarts[k], c.dataFileSizes[k]))
            << name;
      }
    }
    ExpectReleased(platform);
  }
}

TEST(ExtractionFaults, EachFailureReportsItselfAndReleasesEverything) {
  const std::string xmlText = MakeExamplePackage().xmlUtf8;
  const size_t xml = kWhole;
  const std::string memory = "\nERROR: Not enough memory!\nERROR=12\n";
  RunFaultCases({
      {{Op::kOpen, "words.dic"}, ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=13\n",
       false, kAbsent, kNoData},
      {{Op::kRead, "words.dic"},
       ProgressTo(0) + "\nERROR: Cannot read head data from source file!\nERROR=5\n", false,
       kAbsent, kNoData},
      {{Op::kMakeDirectory, "words"},
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n", false, kAbsent, kNoData},
      // The XML section.
      {{Op::kAllocate, "", kAtXml, 1}, ProgressTo(2) + memory, true, kAbsent, kNoData},
      {{Op::kAllocate, "", kAtXml, 2}, ProgressTo(2) + memory, true, kAbsent, kNoData},
      {{Op::kRead, "words.dic", kAtXml},
       ProgressTo(2) + "\nERROR: Cannot read xml data from source file!\nERROR=5\n", true,
       kAbsent, kNoData},
      {{Op::kConvert, "", kAtXml}, ProgressTo(2) + "\nERROR: Cannot convert xml data!\nERROR=7\n",
       true, kAbsent, kNoData},
      {{Op::kCreate, "words.xml"}, ProgressTo(2) + "\nERROR: Cannot create xml file!\nERROR=13\n",
       true, kAbsent, kNoData},
      {{Op::kWrite, "words.xml"}, ProgressTo(2) + "\nERROR: Cannot write xml file!\nERROR=28\n",
       true, xmlText.size() / 2, kNoData},
      // The block directory.
      {{Op::kAllocate, "", kAtDirectory}, ProgressTo(5) + memory, true, xml, kNoData},
      {{Op::kRead, "words.dic", kAtDirectory},
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=5\n", true,
       xml, kNoData},
      // The data parts. One block of memory holds every buffer of the
      // blocks; the data file is made before its absence is reported.
      {{Op::kAllocate, "", kAtParts}, ProgressTo(10) + "\nERROR: Not enough memory!\n\nERROR=12\n",
       true, xml, {0, kAbsent, kAbsent, kAbsent}},
      {{Op::kCreate, "words.da0"},
       ProgressTo(10) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true, xml,
       {kAbsent, kAbsent, kAbsent, kAbsent}},
      {{Op::kRead, "words.dic", kAtParts},
       ProgressTo(10) +
           "\nERROR: Cannot read block data from source file! [p=C4,s=9C]\n\nERROR=5\n",
       true, xml, {0, kAbsent, kAbsent, kAbsent}},
      {{Op::kWrite, "words.da0"}, ProgressTo(10) + "\nERROR: Cannot write block file!\n\nERROR=28\n",
       true, xml, {0x10, kAbsent, kAbsent, kAbsent}},
      {{Op::kCreate, "words.da2"},
       ProgressTo(15) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true, xml,
       {0x20, 0x120, kAbsent, kAbsent}},
      // A part smaller than the writes' alignment is written in one piece
      // at its end.
      {{Op::kWrite, "words.da2"}, ProgressTo(15) + "\nERROR: Cannot write block file!\n\nERROR=28\n",
       true, xml, {0x20, 0x120, 0x70, kAbsent}},
      // A failure that the file system reports only when the file closes.
      {{Op::kClose, "words.xml"}, ProgressTo(2) + "\nERROR: Cannot write xml file!\nERROR=122\n",
       true, xml, kNoData},
      {{Op::kClose, "words.da1"},
       ProgressTo(12) + "\nERROR: Cannot write block file!\n\nERROR=122\n", true, xml,
       {0x20, 0x120, kAbsent, kAbsent}},
      {{Op::kClose, ".tmp"}, ProgressTo(65) + "\nERROR: Cannot write dat3 file!\nERROR=122\n",
       true, xml, kAllParts},
      // The word list, converted as part 3 arrives: a failure of the
      // conversion is reported after the part is complete, and leaves the
      // part as extracted.
      {{Op::kAllocate, "", kAtPart3, 1}, ProgressTo(65) + memory, true, xml, kAllParts},
      {{Op::kAllocate, "", kAtPart3, 2}, ProgressTo(65) + memory, true, xml, kAllParts},
      {{Op::kCreate, ".tmp"}, ProgressTo(65) + "\nERROR: Cannot create dat3 file!\nERROR=13\n",
       true, xml, kAllParts},
      {{Op::kConvert, "", kAtPart3},
       ProgressTo(65) + "\nERROR: Cannot convert dat3 data! [p0=0,p1=96]\nERROR=7\n", true, xml,
       kAllParts},
      {{Op::kWrite, ".tmp"}, ProgressTo(65) + "\nERROR: Cannot write dat3 file!\nERROR=28\n",
       true, xml, kAllParts},
      {{Op::kReplace, ".tmp"},
       ProgressTo(65) + "\nERROR: Cannot replace dat3 file!\nERROR=13\n", true, xml, kAllParts},
  }, "UTF-8", xmlText);
}

// Where the file system has unnamed files, the converted word list is one
// until it takes the part's place, so no name of it is ever made; its
// failures read as the named file's would, and one to make it falls back to
// a named file.
TEST(ExtractionFaults, TheUnnamedWordListFailsAsANamedOneWould) {
  const ExamplePackage example = MakeExamplePackage();
  const std::string unnamed = MemoryPlatform::kUnnamedName;
  const struct {
    const char* name;
    std::optional<Fault> fault;
    std::string output;  // after the banner
    bool converted;      // da3 holds the texts, else the part as extracted
    bool named;          // a temporary name was made
  } cases[] = {
      {"no fault", std::nullopt, ProgressTo(65) + "\b\b\b\b100% Completed!\n", true, false},
      {"no unnamed file", Fault{Op::kCreate, unnamed},
       ProgressTo(65) + "\b\b\b\b100% Completed!\n", true, true},
      {"write", Fault{Op::kWrite, unnamed},
       ProgressTo(65) + "\nERROR: Cannot write dat3 file!\nERROR=28\n", false, false},
      {"link", Fault{Op::kReplace, unnamed},
       ProgressTo(65) + "\nERROR: Cannot replace dat3 file!\nERROR=13\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.SetUnnamedFiles(true);
    platform.AddFile("words.dic", example.built.bytes);
    bool named = false;
    platform.OnCreate([&](const std::string& path) { named |= path.ends_with(".tmp"); });
    if (c.fault) platform.Fail(*c.fault);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), c.converted ? 0 : 1);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    EXPECT_EQ(platform.FileText("words/words.da3"),
              c.converted ? example.wordsUtf8 : AsString(Slice(example.stream, 0x220, 0x60)));
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(platform.Files().size(), 6u);  // the package and five outputs
    ExpectReleased(platform);
  }

  // Put in the place of an earlier run's file, which its other names keep.
  MemoryPlatform platform;
  platform.SetUnnamedFiles(true);
  platform.AddFile("words.dic", example.built.bytes);
  platform.AddDirectory("words");
  platform.AddFile("words/words.da3", Bytes{'m', 'i', 'n', 'e'});
  platform.AddLink("words/words.da3", "kept.txt");
  EXPECT_EQ(RunInMemory(platform, {"-q", "-f", "words.dic"}), 0) << platform.ErrorOutput();
  EXPECT_EQ(platform.FileText("words/words.da3"), example.wordsUtf8);
  EXPECT_EQ(platform.FileText("kept.txt"), "mine");
  ExpectReleased(platform);
}

// A conversion failure early in the word list and a damaged block later in
// it: the damaged block is what extraction reports, and the part's file
// holds the part up to it; a check reports both, the block first.
TEST(ExtractionFaults, AFailureOfTheWordListItselfComesBeforeItsConversion) {
  Bytes words;
  while (words.size() < 0x300) AppendWordRecord(words, u"abcdefghijklmnopqrstuvwxyz");
  PackageLayout layout;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  BuiltPackage built = WritePackage(layout);
  const uint32_t damaged = built.blockOffsets[2];
  for (uint32_t i = 2; i < built.compressedSizes[2]; ++i) built.bytes[damaged + i] = 0xFF;
  char message[80];  // the options form leaves out the "!"
  std::snprintf(message, sizeof message, "Cannot decompress block data%s [p=%X,s=%X]", "!",
                damaged, built.compressedSizes[2]);

  struct Case {
    std::vector<std::string> arguments;
    std::string output;  // after the banner, if any
    std::string errors;
  };
  const Case cases[] = {
      {{"w.dic"}, kBannerText + ProgressTo(20) + "\nERROR: " + message + "\n\nERROR=0\n", ""},
      {{"-t", "w.dic"}, "",
       std::string("vorlex: w.dic: block 2 of 4 (da3, bytes 512-767): cannot decompress\n"
                   "vorlex: w.dic: Cannot convert dat3 data [p0=0,p1=60] (") +
           std::strerror(static_cast<int>(MemoryPlatform::InjectedError(Op::kConvert))) +
           ")\n"
           "vorlex: w.dic: 1 of 4 blocks damaged\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    MemoryPlatform platform;
    platform.AddFile("w.dic", built.bytes);
    platform.Fail({Op::kConvert});
    EXPECT_EQ(RunInMemory(platform, c.arguments), 1);
    EXPECT_EQ(platform.Output(), c.output);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    if (c.arguments.size() == 1) {
      EXPECT_EQ(platform.FileBytes("/w/w.da3"), Slice(words, 0, 0x200));
    }
    ExpectReleased(platform);
  }
}

// Many short words over blocks of 16 KiB, one of which cannot be had: a
// piped word list ends with every word that lies wholly before that block,
// in order, whether its batch of output had gone out yet or not, and only
// then reports the failure. A test of the package names the same failure.
TEST(ExtractionFaults, PipedWordsBeforeAFailedBlockComeFirst) {
  constexpr uint32_t kBlockSize = 0x4000;
  constexpr uint32_t kWordCount = 12000;
  constexpr uint32_t kRecordSize = 20;  // some records span two blocks
  // Word i is "w" or, every fifth, "\u20ac" (converted alone, not joined to
  // its neighbours) and then i in five digits.
  auto euroWord = [](uint32_t i) { return i % 5 == 4; };
  auto digits = [](uint32_t i) { return std::to_string(100000 + i).substr(1); };
  Bytes words;
  for (uint32_t i = 0; i < kWordCount; ++i) {
    std::u16string text(1, euroWord(i) ? u'\u20ac' : u'w');
    for (const char digit : digits(i)) text += static_cast<char16_t>(digit);
    AppendWordRecord(words, text);
  }
  ASSERT_EQ(words.size(), kWordCount * kRecordSize);
  PackageLayout layout;
  layout.blockSize = kBlockSize;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  const BuiltPackage built = WritePackage(layout);
  const uint32_t lastBlock = static_cast<uint32_t>(built.blockOffsets.size() - 1);

  enum class Damage { kBadData, kBadChecksum, kSignal };
  struct Case {
    const char* name;
    uint32_t block;
    Damage failure;
  };
  const Case cases[] = {
      {"first block", 0, Damage::kBadData},
      {"second block", 1, Damage::kBadChecksum},
      // Over 64 KiB of words before it: a batch has gone out already.
      {"a block after a batch went out", 12, Damage::kBadData},
      {"last block", lastBlock, Damage::kBadChecksum},
      {"a signal before a block", 5, Damage::kSignal},
  };
  const struct {
    const char* name;
    const char* euro;
  } charsets[] = {{"UTF-8", "\xE2\x82\xAC"}, {"windows-1252", "\x80"}};
  for (const Case& c : cases) {
    Bytes package = built.bytes;
    const uint32_t offset = built.blockOffsets[c.block];
    const uint32_t size = built.compressedSizes[c.block];
    if (c.failure == Damage::kBadData) {
      for (uint32_t i = 2; i < size; ++i) package[offset + i] = 0xFF;
    } else if (c.failure == Damage::kBadChecksum) {
      package[offset + size - 1] ^= 0x01;
    }
    const uint64_t first = uint64_t{c.block} * kBlockSize;
    const uint64_t last = std::min<uint64_t>(first + kBlockSize, words.size()) - 1;
    const std::string message = "vorlex: w.dic: block " + std::to_string(c.block) + " of " +
                                std::to_string(lastBlock + 1) + " (da3, bytes " +
                                GroupedNumber(first) + "-" + GroupedNumber(last) +
                                "): cannot decompress\n";
    const std::string errors =
        c.failure == Damage::kSignal ? "vorlex: w.dic: Interrupted\n" : message;
    const int status = c.failure == Damage::kSignal ? 128 + SIGINT : 1;
    for (const auto& charset : charsets) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << charset.name);
      std::string expected;
      for (uint32_t i = 0; kRecordSize * (i + 1) <= c.block * kBlockSize; ++i) {
        expected += (euroWord(i) ? charset.euro : "w") + digits(i) + "\n";
      }
      for (const bool piped : {true, false}) {
        SCOPED_TRACE(piped ? "-p words" : "-t");
        MemoryPlatform platform;
        platform.SetCharset(charset.name);
        platform.AddFile("w.dic", package);
        // Counted from the first block: the stream checks once per block.
        if (c.failure == Damage::kSignal) platform.Interrupt(SIGINT, std::nullopt, c.block + 1);
        EXPECT_EQ(RunInMemory(platform, piped ? std::vector<std::string>{"-p", "words", "w.dic"}
                                              : std::vector<std::string>{"-t", "w.dic"}),
                  status);
        // A check goes on past the block, and counts it.
        const std::string count = "vorlex: w.dic: 1 of " + std::to_string(lastBlock + 1) +
                                  " blocks damaged\n";
        EXPECT_EQ(platform.ErrorOutput(),
                  errors + (piped || c.failure == Damage::kSignal ? "" : count));
        const std::string output = piped ? expected : "";
        EXPECT_EQ(platform.Output().size(), output.size());
        EXPECT_TRUE(platform.Output() == output);
        ExpectReleased(platform);
      }
    }
  }
}

// A directory of many windows is read again a window at a time while the
// blocks are read: a failure there, of the read or of the window's memory,
// shows the directory's message in the data parts' form.
TEST(ExtractionFaults, ADirectoryWindowFailingWhileBlocksAreReadHasThePartsForm) {
  PackageLayout layout;
  layout.blockSize = 16;
  const uint32_t blocks = kDirectoryWindow + 100;
  for (uint32_t i = 0; i < 16 * blocks; ++i) layout.stream.push_back(static_cast<unsigned char>(i));
  layout.partSize = {16 * blocks, 0, 0, 0};
  const Bytes package = WritePackage(layout).bytes;

  struct Case {
    Fault fault;
    std::string message;
    int code;
  };
  const Case cases[] = {
      {{Op::kRead, "w.dic", kAtParts}, "Cannot read directory data from source file!", EIO},
      {{Op::kAllocate, "", kAtParts, 2}, "Not enough memory!", ENOMEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    MemoryPlatform platform;
    platform.AddFile("w.dic", package);
    platform.Fail(c.fault);
    EXPECT_EQ(RunInMemory(platform, {"w.dic", "/raw"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + ProgressTo(10) + "\nERROR: " + c.message +
                                     "\n\nERROR=" + std::to_string(c.code) + "\n");
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
