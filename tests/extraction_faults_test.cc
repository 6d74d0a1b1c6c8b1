// Failing platform calls: each failure prints its message and ERROR line,
// leaves the files as far as they got, and leaks nothing.
#include <gtest/gtest.h>

#include "example_package.h"
#include "expected_output.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

using Call = MemoryPlatform::Call;

struct FaultCase {
  Call call;
  long nth;
  std::string output;  // after the banner
  bool directoryMade;
  // Bytes each file must hold, a prefix of what a complete run writes
  // (da3 as extracted); kAbsent: no such file.
  size_t xmlSize;  // kWhole: the whole XML file
  std::vector<size_t> dataFileSizes;
};

constexpr size_t kAbsent = SIZE_MAX;
constexpr size_t kWhole = SIZE_MAX - 1;
const std::vector<size_t> kNoData;

void RunFaultCases(const std::vector<FaultCase>& cases, const std::string& codePage,
                   const std::string& xmlText) {
  const ExamplePackage example = MakeExamplePackage();
  const uint32_t starts[4] = {0, 0x20, 0x140, 0x220};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "call " << static_cast<int>(c.call) << " #" << c.nth);
    MemoryPlatform platform;
    platform.SetCodePage(codePage);
    platform.AddFile("words.dic", example.built.bytes);
    platform.FailNth(c.call, c.nth);
    EXPECT_EQ(RunInMemory(platform, {"words.dic"}), 1);
    EXPECT_EQ(platform.Output(), kBannerText + c.output);
    EXPECT_EQ(platform.HasDirectory("/words"), c.directoryMade);
    if (c.xmlSize == kAbsent) {
      EXPECT_FALSE(platform.HasFile("/words/words.xml"));
    } else {
      const Bytes& xml = platform.FileBytes("/words/words.xml");
      EXPECT_EQ(std::string(xml.begin(), xml.end()),
                c.xmlSize == kWhole ? xmlText : xmlText.substr(0, c.xmlSize));
    }
    for (size_t k = 0; k < c.dataFileSizes.size(); ++k) {
      const std::string name = "/words/words.da" + std::to_string(k);
      if (c.dataFileSizes[k] == kAbsent) {
        EXPECT_FALSE(platform.HasFile(name)) << name;
      } else {
        EXPECT_EQ(platform.FileBytes(name), Slice(example.stream, starts[k], c.dataFileSizes[k]))
            << name;
      }
    }
    EXPECT_FALSE(platform.HasFile("/words/words.tmp"));
    EXPECT_EQ(platform.OpenHandles(), 0);
    EXPECT_EQ(platform.LiveAllocations(), 0u);
    EXPECT_EQ(platform.BadReleases(), 0);
  }
}

TEST(ExtractionFaults, EachFailureReportsItselfAndReleasesEverything) {
  const std::string xmlText = MakeExamplePackage().xmlUtf8;
  const size_t xml = kWhole;
  const std::vector<size_t> allParts = {0x20, 0x120, 0xE0, 0x60};
  RunFaultCases({
      {Call::kOpen, 1, ProgressTo(0) + "\nERROR: Cannot open source file!\nERROR=13\n", false,
       kAbsent, kNoData},
      {Call::kRead, 1,
       ProgressTo(0) + "\nERROR: Cannot read head data from source file!\nERROR=5\n", false,
       kAbsent, kNoData},
      {Call::kCreateDirectory, 1,
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n", false, kAbsent, kNoData},
      {Call::kEnterDirectory, 1,
       ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n", true, kAbsent, kNoData},
      // The XML section.
      {Call::kAlloc, 1, ProgressTo(2) + "\nERROR: Not enough memory!\nERROR=12\n", true, kAbsent,
       kNoData},
      {Call::kAlloc, 2, ProgressTo(2) + "\nERROR: Not enough memory!\nERROR=12\n", true, kAbsent,
       kNoData},
      {Call::kSeek, 1,
       ProgressTo(2) + "\nERROR: Cannot seek xml data from source file!\nERROR=22\n", true,
       kAbsent, kNoData},
      {Call::kRead, 2,
       ProgressTo(2) + "\nERROR: Cannot read xml data from source file!\nERROR=5\n", true,
       kAbsent, kNoData},
      {Call::kConvert, 1, ProgressTo(2) + "\nERROR: Cannot convert xml data!\nERROR=7\n", true,
       kAbsent, kNoData},
      {Call::kCreate, 1, ProgressTo(2) + "\nERROR: Cannot create xml file!\nERROR=13\n", true,
       kAbsent, kNoData},
      {Call::kWrite, 1, ProgressTo(2) + "\nERROR: Cannot write xml file!\nERROR=28\n", true,
       xmlText.size() / 2, kNoData},
      // The block directory.
      {Call::kAlloc, 3, ProgressTo(5) + "\nERROR: Not enough memory!\nERROR=12\n", true, xml,
       kNoData},
      {Call::kAlloc, 4, ProgressTo(5) + "\nERROR: Not enough memory!\nERROR=12\n", true, xml,
       kNoData},
      {Call::kSeek, 2,
       ProgressTo(5) + "\nERROR: Cannot seek directory data from source file!\nERROR=22\n", true,
       xml, kNoData},
      {Call::kRead, 3,
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=5\n", true,
       xml, kNoData},
      // The data parts.
      // One block of memory holds every buffer of the block stream.
      {Call::kAlloc, 5, ProgressTo(10) + "\nERROR: Not enough memory!\n\nERROR=12\n", true, xml,
       {0, kAbsent, kAbsent, kAbsent}},
      {Call::kCreate, 2, ProgressTo(10) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true,
       xml, {kAbsent, kAbsent, kAbsent, kAbsent}},
      {Call::kSeek, 3,
       ProgressTo(10) + "\nERROR: Cannot seek block data from source file!\n\nERROR=22\n", true,
       xml, {0, kAbsent, kAbsent, kAbsent}},
      {Call::kRead, 4,
       ProgressTo(10) +
           "\nERROR: Cannot read block data from source file! [p=C4,s=9C]\n\nERROR=5\n",
       true, xml, {0, kAbsent, kAbsent, kAbsent}},
      {Call::kWrite, 2, ProgressTo(10) + "\nERROR: Cannot write block file!\n\nERROR=28\n", true,
       xml, {0x10, kAbsent, kAbsent, kAbsent}},
      {Call::kCreate, 4, ProgressTo(15) + "\nERROR: Cannot create data file!\n\nERROR=13\n", true,
       xml, {0x20, 0x120, kAbsent, kAbsent}},
      {Call::kWrite, 5, ProgressTo(15) + "\nERROR: Cannot write block file!\n\nERROR=28\n", true,
       xml, {0x20, 0x120, 0x60, kAbsent}},
      // The word list, converted to UTF-8 through a replacement file: every
      // failure leaves the extracted dat3 file as it was.
      {Call::kAlloc, 6, ProgressTo(65) + "\nERROR: Not enough memory!\nERROR=12\n", true, xml,
       allParts},
      {Call::kAlloc, 7, ProgressTo(65) + "\nERROR: Not enough memory!\nERROR=12\n", true, xml,
       allParts},
      {Call::kOpen, 2, ProgressTo(65) + "\nERROR: Cannot open dat3 file!\nERROR=13\n", true, xml,
       allParts},
      {Call::kCreate, 6, ProgressTo(65) + "\nERROR: Cannot create dat3 file!\nERROR=13\n", true,
       xml, allParts},
      // Reads: header, XML, directory, blocks 0 to 2 (each once), the list.
      {Call::kRead, 7, ProgressTo(65) + "\nERROR: Cannot read dat3 file!\nERROR=5\n", true, xml,
       allParts},
      {Call::kConvert, 2,
       ProgressTo(65) + "\nERROR: Cannot convert dat3 data! [p0=0,p1=96]\nERROR=7\n", true, xml,
       allParts},
      {Call::kWrite, 8, ProgressTo(65) + "\nERROR: Cannot write dat3 file!\nERROR=28\n", true, xml,
       allParts},
      {Call::kReplace, 1, ProgressTo(65) + "\nERROR: Cannot replace dat3 file!\nERROR=13\n", true,
       xml, allParts},
  }, "UTF-8", xmlText);
}

TEST(ExtractionFaults, InPlaceConversionFailuresLeaveTheFileUncut) {
  const size_t xml = kWhole;
  const std::vector<size_t> allParts = {0x20, 0x120, 0xE0, 0x60};
  RunFaultCases({
      // Seeks: XML, directory, blocks 0 to 2, the list's read, its write.
      {Call::kSeek, 7, ProgressTo(65) + "\nERROR: Cannot seek dat3 file!\nERROR=22\n", true, xml,
       allParts},
      {Call::kRead, 7, ProgressTo(65) + "\nERROR: Cannot read dat3 file!\nERROR=5\n", true, xml,
       allParts},
      {Call::kCut, 1, ProgressTo(65) + "\nERROR: Cannot cut dat3 file!\nERROR=27\n", true, xml,
       kNoData},
  }, "windows-1252", "<?xml version=\"1.0\"?><d>\xE9t\xE9</d>");
}

}  // namespace
}  // namespace vorlex::testing
