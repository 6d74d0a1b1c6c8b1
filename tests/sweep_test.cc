// Sweeps over a package that holds every region: every truncated length of
// it, and every platform call of a whole run failed in turn. Each run must
// either complete with the right files or end with one failure report, exit
// 1, keep the files that were complete, and release everything.
#include <gtest/gtest.h>

#include <regex>

#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"
#include "package_writer.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

struct FullPackage {
  Bytes bytes;
  Bytes stream;
  std::array<uint32_t, 4> parts{};
  std::string xml;    // as exported, in the code page of the run
  std::string words;  // the converted word list, likewise
};

std::string Latin1(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) out += static_cast<char>(unit);
  return out;
}

// XML after the block data, then bytes that nothing reads; Latin-1 text only,
// so that windows-1252 shows it unchanged.
FullPackage MakeFullPackage(bool utf8) {
  FullPackage package;
  auto encode = [&](const std::u16string& text) { return utf8 ? Utf8(text) : Latin1(text); };
  PackageLayout layout;
  layout.blockSize = 0x100;
  const std::u16string xml = u"<?xml version=\"1.0\"?><dic lang=\"fr\">\u00e9t\u00e9</dic>";
  layout.xml = Utf16Le(xml);
  layout.xmlAfterDirectory = true;
  // Outside UTF-8 the declaration names the set.
  package.xml = utf8 ? Utf8(xml)
                     : Latin1(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?>"
                              u"<dic lang=\"fr\">\u00e9t\u00e9</dic>");

  for (uint32_t i = 0; i < 32; ++i) PutLe32(layout.stream, layout.stream.size(), i * i + 3);
  const std::string notes(0x90, 'n');
  layout.stream.insert(layout.stream.end(), notes.begin(), notes.end());
  const Bytes binary = PatternBytes(0x40, 5);
  layout.stream.insert(layout.stream.end(), binary.begin(), binary.end());
  const size_t wordsAt = layout.stream.size();
  for (const char16_t* word :
       {u"alpha", u"b\u00eata", u"gamma", u"\u00e9t\u00e9", u"delta", u"\u00e7a", u"epsilon",
        u"z\u00e8le", u"omega", u"fin"}) {
    AppendWordRecord(layout.stream, word);
    package.words += encode(word);
  }
  layout.partSize = {0x80, 0x90, 0x40, static_cast<uint32_t>(layout.stream.size() - wordsAt)};
  package.stream = layout.stream;
  package.parts = layout.partSize;
  package.bytes = WritePackage(layout).bytes;
  package.bytes.resize(package.bytes.size() + 16, 0xCC);
  return package;
}

std::string PartText(const FullPackage& package, int k) {
  return AsString(PartOf(package.stream, package.parts, k));
}

// What a run may leave: complete, or one failure in the shape every failure
// message has, with the files of the stages before it complete.
void ExpectSoundOutcome(const MemoryPlatform& platform, int status, const FullPackage& package) {
  const std::string& output = platform.Output();
  ExpectReleased(platform);
  if (status == 0) {
    EXPECT_EQ(output, kCompletedRun);
    EXPECT_EQ(platform.FileText("/p/p.xml"), package.xml);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(platform.FileText("/p/p.da" + std::to_string(k)), PartText(package, k));
    }
    EXPECT_EQ(platform.FileText("/p/p.da3"), package.words);
    return;
  }
  EXPECT_EQ(status, 1);
  static const std::regex kFailureShape(
      "\nERROR: [A-Za-z0-9 ]+!( \\[[a-z0-9]+=-?[0-9A-F]+(,[a-z0-9]+=-?[0-9A-F]+)*\\])?\n"
      "(\n?ERROR=-?[0-9]+\n)?$");
  EXPECT_TRUE(std::regex_search(output, kFailureShape)) << output;
  EXPECT_EQ(output.find("\nERROR: "), output.rfind("\nERROR: ")) << output;

  if (platform.HasReached(RunStage::kXmlWritten)) {
    EXPECT_EQ(platform.FileText("/p/p.xml"), package.xml);
  }
  int partsDone = 0;
  for (uint32_t k = 0; k < 4; ++k) {
    if (platform.HasReached(PartFinished(k))) ++partsDone;
  }
  for (int k = 0; k < 4; ++k) {
    const std::string name = "/p/p.da" + std::to_string(k);
    if (k < partsDone && k < 3) {
      EXPECT_EQ(platform.FileText(name), PartText(package, k)) << name;
    }
    if (k > partsDone) {
      EXPECT_FALSE(platform.HasFile(name)) << name;
    }
  }
  // A failed conversion leaves the extracted list whole.
  if (partsDone == 4) {
    EXPECT_EQ(platform.FileText("/p/p.da3"), PartText(package, 3));
  }
}

// With one thread the run inflates alone; with more, workers inflate ahead
// of it, as many as there are blocks at 7 and 16 (the other runs have one
// worker, one per further processor).
TEST(Sweep, EveryTruncatedLengthEndsSoundly) {
  const FullPackage package = MakeFullPackage(true);
  for (const char* threads : {"1", "2", "7", "16"}) {
    int completed = 0;
    for (size_t length = 0; length <= package.bytes.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << length << " bytes");
      MemoryPlatform platform;
      platform.SetEnvironmentVariable("VORLEX_THREADS", threads);
      platform.AddFile("p.dic", Bytes(package.bytes.begin(), package.bytes.begin() + length));
      const int status = RunInMemory(platform, {"p.dic"});
      ExpectSoundOutcome(platform, status, package);
      if (status == 0) ++completed;
    }
    // Only cuts into the bytes that nothing reads leave a complete package.
    EXPECT_EQ(completed, 17);
  }
}

// Which messages a failure of each kind of operation may give.
std::vector<std::string> MessagesFor(Op op) {
  switch (op) {
    case Op::kOpen: return {"Cannot open source file!", "Cannot open dat3 file!"};
    case Op::kCreate:
      return {"Cannot create xml file!", "Cannot create data file!", "Cannot create dat3 file!"};
    case Op::kRead:
      return {"Cannot read head data from source file!", "Cannot read xml data from source file!",
              "Cannot read directory data from source file!",
              "Cannot read block data from source file!", "Cannot read dat3 file!"};
    case Op::kWrite:
      return {"Cannot write xml file!", "Cannot write block file!", "Cannot write dat3 file!"};
    case Op::kMakeDirectory:
    case Op::kOpenDirectory:
    case Op::kDirectoryName: return {"Cannot create directory!"};
    case Op::kClose:
      return {"Cannot write xml file!", "Cannot write block file!", "Cannot write dat3 file!"};
    case Op::kAllocate: return {"Not enough memory!"};
    case Op::kConvert: return {"Cannot convert xml data!", "Cannot convert dat3 data!"};
    case Op::kReplace: return {"Cannot replace dat3 file!"};
    case Op::kLockDirectory: return {"Cannot lock directory!"};
    default: return {};
  }
}

TEST(Sweep, EveryFailedCallReportsItselfWithItsCode) {
  for (const char* codePage : {"UTF-8", "windows-1252"}) {
    const bool utf8 = std::string(codePage) == "UTF-8";
    const FullPackage package = MakeFullPackage(utf8);
    MemoryPlatform counting;
    counting.SetCharset(codePage);
    counting.AddFile("p.dic", package.bytes);
    ASSERT_EQ(RunInMemory(counting, {"p.dic"}), 0);
    const std::vector<Op> calls = counting.CallLog();

    for (size_t k = 0; k < calls.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << codePage << ", call " << k + 1 << " of kind "
                                        << static_cast<int>(calls[k]));
      MemoryPlatform platform;
      platform.SetCharset(codePage);
      platform.AddFile("p.dic", package.bytes);
      platform.FailCall(static_cast<long>(k + 1));
      const int status = RunInMemory(platform, {"p.dic"});
      ExpectSoundOutcome(platform, status, package);
      // Not knowing the package's size changes nothing.
      if (calls[k] == Op::kSize) {
        EXPECT_EQ(status, 0);
        continue;
      }
      ASSERT_EQ(status, 1);
      const std::string& output = platform.Output();
      const std::string code = "ERROR=" + std::to_string(MemoryPlatform::InjectedError(calls[k])) + "\n";
      EXPECT_EQ(output.substr(output.size() - code.size()), code) << output;
      bool known = false;
      for (const std::string& message : MessagesFor(calls[k])) {
        known |= output.find("\nERROR: " + message) != std::string::npos;
      }
      EXPECT_TRUE(known) << output;
    }
  }
}

}  // namespace
}  // namespace vorlex::testing
