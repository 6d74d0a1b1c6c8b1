// Faults of the real system and hostile sizes: a full disk, a directory the
// user may not write to, and headers that claim more than the file holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "example_package.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package/package_header.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;


// A package with only an XML section and a word list.
Bytes TextPackage(const std::u16string& xml, const Bytes& words) {
  PackageLayout layout;
  layout.blockSize = 0x1000;
  layout.stream = words;
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(words.size())};
  layout.xml = Utf16Le(xml);
  return WritePackage(layout).bytes;
}

TEST(SystemFaults, AFullDiskStopsTheRunAndKeepsWhatWasWritten) {
  const ExamplePackage example = MakeExamplePackage();
  Bytes cjkWords;
  std::u16string cjk(20, u'\u8a9e');
  for (int i = 0; i < 100; ++i) AppendWordRecord(cjkWords, cjk);  // 4800 bytes, 6000 in UTF-8

  struct Case {
    const char* name;
    Bytes package;
    size_t limit;
    std::string output;  // after the banner
    // Expected file contents, by name inside the output directory.
    std::vector<std::pair<std::string, std::string>> files;
  };
  const Case cases[] = {
      {"XML file", TextPackage(std::u16string(600, u'x'), {}), 0x200,
       ProgressTo(2) + "\nERROR: Cannot write xml file!\nERROR=27\n",
       {{"w.xml", std::string(0x200, 'x')}}},
      {"second data file", example.built.bytes, 0x100,
       ProgressTo(12) + "\nERROR: Cannot write block file!\n\nERROR=27\n",
       {{"w.xml", example.xmlUtf8},
        {"w.da0", AsString(Slice(example.stream, 0, 0x20))},
        {"w.da1", AsString(Slice(example.stream, 0x20, 0x100))}}},
      {"converted word list", TextPackage(u"<x/>", cjkWords), 5000,
       ProgressTo(65) + "\nERROR: Cannot write dat3 file!\nERROR=27\n",
       {{"w.da3", AsString(cjkWords)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory temp;
    WriteFileBytes(temp.path() / "w.dic", AsString(c.package));
    const BinaryRun run =
        RunBinary(VORLEX_BINARY, {"w.dic"}, temp.path(), {.fileSizeLimit = c.limit});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, kBannerText + c.output);
    for (const auto& [name, content] : c.files) {
      EXPECT_TRUE(ReadFileBytes(temp.path() / "w" / name) == content) << name;
    }
    EXPECT_TRUE(TemporaryFilesIn(temp.path() / "w").empty());
  }
}

TEST(SystemFaults, AnUnwritableParentDirectoryIsReported) {
  TemporaryDirectory temp;
  // Everything the unprivileged run needs is readable by anyone.
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const fs::path binary = temp.path() / "vorlex";
  fs::copy_file(VORLEX_BINARY, binary);
  WriteFileBytes(temp.path() / "w.dic", AsString(MakeExamplePackage().built.bytes));
  fs::create_directory(temp.path() / "locked");
  fs::permissions(temp.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  const BinaryRun run =
      RunBinary(binary, {"w.dic", "locked/out"}, temp.path(), {.unprivileged = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output,
            kBannerText + ProgressTo(1) + "\nERROR: Cannot create directory!\nERROR=13\n");
  EXPECT_FALSE(fs::exists(temp.path() / "locked" / "out"));
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Headers that claim more than the file holds are refused before the memory
// for it is requested, with the message the short read would have given.
TEST(SystemFaults, ClaimsBeyondTheFileCostNoMemory) {
  // One block of 0x280 bytes holds the whole example stream.
  const ExamplePackage example = MakeExamplePackage();
  PackageLayout layout;
  layout.blockSize = 0x280;
  layout.stream = example.stream;
  layout.partSize = kExamplePartSizes;
  layout.xml = example.xml;
  const BuiltPackage built = WritePackage(layout);
  const std::string block = "p=" + Hex(built.blockOffsets[0]);
  const std::string directoryAt = std::to_string(built.directoryOffset);

  struct Case {
    const char* name;
    std::function<void(Bytes&)> claim;
    std::string output;  // after the banner; empty: the run completes
  };
  const Case cases[] = {
      {"XML section of 2 GiB", [](Bytes& p) { SetHeaderField(p, kXmlSizeAt, 0x7FFFFFFE); },
       ProgressTo(2) + "\nERROR: Cannot read xml data from source file!\nERROR=0\n"},
      {"directory of 858993460 entries",
       [](Bytes& p) {
         SetHeaderField(p, kUnpackedSizeAt, 0xFFFFFFFF);
         SetHeaderField(p, kBlockSizeAt, 5);
       },
       ProgressTo(5) + "\nERROR: Cannot read directory data from source file!\nERROR=0\n"},
      {"block size near 4 GiB", [](Bytes& p) { SetHeaderField(p, kBlockSizeAt, 0xFFFFFFF0); },
       ""},
      {"block size and stream near 4 GiB",
       [](Bytes& p) {
         SetHeaderField(p, kBlockSizeAt, 0xFFFFFFF0);
         SetHeaderField(p, kUnpackedSizeAt, 0xFFFFFFF0);
       },
       ProgressTo(10) + "\nERROR: Cannot decompress block data! [" + block + ",s=" +
           Hex(built.compressedSizes[0]) + "]\n\nERROR=0\n"},
      {"a block larger than the file",
       [&](Bytes& p) {
         SetHeaderField(p, kBlockSizeAt, 0x7FFFFFF0);
         PutLe32(p, built.directoryOffset, 0xFFFFFF00);
       },
       ProgressTo(10) + "\nERROR: Cannot read block data from source file! [" + block +
           ",s=FFFFFF00]\n\nERROR=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes package = built.bytes;
    c.claim(package);
    MemoryPlatform platform;
    platform.AddFile("w.dic", package);
    const int status = RunInMemory(platform, {"w.dic", "/raw"});
    EXPECT_EQ(status, c.output.empty() ? 0 : 1);
    EXPECT_EQ(platform.Output(),
              c.output.empty() ? kCompletedRun : kBannerText + c.output);
    EXPECT_LT(platform.LargestAllocation(), 1u << 20);
  }
}

// The blocks in flight take about two blocks' worth plus a fixed budget,
// whatever the number of processors; parts without blocks take no buffer.
TEST(SystemFaults, BlockMemoryFollowsTheBlockSizeNotTheMachine) {
  constexpr uint32_t kBlockSize = 32u << 20;
  PackageLayout layout;
  layout.blockSize = kBlockSize;
  layout.stream = Bytes(2 * size_t{kBlockSize}, 0);
  layout.partSize = {2 * kBlockSize, 0, 0, 0};
  const Bytes package = WritePackage(layout).bytes;
  for (const uint32_t processors : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(processors);
    MemoryPlatform platform;
    platform.SetProcessorCount(processors);
    platform.AddFile("w.dic", package);
    EXPECT_EQ(RunInMemory(platform, {"w.dic", "/raw"}), 0);
    EXPECT_EQ(platform.FileBytes("/w/w.da0").size(), 2 * size_t{kBlockSize});
    EXPECT_LE(platform.LargestAllocation(), 2 * size_t{kBlockSize} + (64u << 20));
  }

  // Every part empty: no allocation is made for blocks, so none can fail.
  layout.stream = Bytes(16, 0);
  layout.partSize = {0, 0, 0, 0};
  Bytes empty = WritePackage(layout).bytes;
  SetHeaderField(empty, kBlockSizeAt, 0xFFFFFFF0);
  SetHeaderField(empty, kUnpackedSizeAt, 0xFFFFFFF0);
  MemoryPlatform platform;
  platform.AddFile("w.dic", empty);
  platform.Fail({MemoryPlatform::Op::kAllocate, "", RunStage::kDirectoryRead});
  EXPECT_EQ(RunInMemory(platform, {"w.dic", "/raw"}), 0) << platform.Output();
}

TEST(SystemFaults, PeakMemoryFollowsTheRealData) {
  // A block size near 4 GiB, on a package of a few hundred bytes.
  const ExamplePackage example = MakeExamplePackage();
  PackageLayout layout;
  layout.blockSize = 0x280;
  layout.stream = example.stream;
  layout.partSize = kExamplePartSizes;
  Bytes package = WritePackage(layout).bytes;
  SetHeaderField(package, kBlockSizeAt, 0xFFFFFFF0);

  TemporaryDirectory temp;
  WriteFileBytes(temp.path() / "w.dic", AsString(package));
  const BinaryRun run = RunBinary(VORLEX_BINARY, {"w.dic"}, temp.path());
  EXPECT_EQ(run.output, kCompletedRun);
  // What any run needs (the program, its libraries, the word-list buffers,
  // and sanitizer bookkeeping where built with it), not gigabytes.
  EXPECT_LT(run.peakKiB, 96 * 1024);
  std::printf("peak resident memory: %ld KiB\n", run.peakKiB);
}

}  // namespace
}  // namespace vorlex::testing
