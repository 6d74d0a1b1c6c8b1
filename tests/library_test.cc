// The library's face against the tool: the same words, bytes and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "package_writer.h"
#include "run_binary.h"
#include "sample_package.h"
#include "vorlex/vorlex.h"

namespace vorlex::testing {
namespace {

std::filesystem::path WritePackageFile(const TemporaryDirectory& directory, const Bytes& bytes) {
  const std::filesystem::path path = directory.path() / "words.dic";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Every word the stream hands out, then its error.
std::vector<std::string> ReadWords(const Package& package, Error& error) {
  std::unique_ptr<WordStream> words;
  error = package.Words(words);
  std::vector<std::string> read;
  if (!error.ok()) return read;
  for (std::string_view word; words->Next(word);) read.emplace_back(word);
  error = words->error();
  return read;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

struct WordListCase {
  const char* name;
  Bytes list;          // the word list part
  ErrorKind kind;      // the stream's error
};

Bytes Words(std::initializer_list<std::u16string> texts) {
  Bytes list;
  for (const std::u16string& text : texts) AppendWordRecord(list, text);
  return list;
}

// Each stops the list where the tool's `-p words` stops it, with its message.
TEST(LibraryWordStream, StopsWhereTheToolStops) {
  const WordListCase cases[] = {
      {"whole", Words({u"one", u"two", u"three"}), ErrorKind::kOk},
      {"ended by a record of length 0",
       Concat(Concat(Words({u"one"}), RecordHeader(0, 0)), Words({u"unread"})), ErrorKind::kOk},
      {"a record too long", Concat(Words({u"one", u"two"}), RecordHeader(0x1000, 0x1000)),
       ErrorKind::kWordBlockTooLong},
      {"cut inside a text", Concat(Words({u"one"}), Slice(Words({u"cut short"}), 0, 12)),
       ErrorKind::kReadWordList},
      {"a lone surrogate, replaced", Words({u"one", std::u16string(1, u'\xD800'), u"three"}),
       ErrorKind::kOk},
      {"nothing but U+0000", Words({u"one", std::u16string(1, u'\0'), u"three"}),
       ErrorKind::kConvertWordList},
  };
  for (const WordListCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    PackageLayout layout;
    layout.stream = c.list;
    layout.partSize = {0, 0, 0, static_cast<uint32_t>(c.list.size())};
    const std::filesystem::path path = WritePackageFile(directory, WritePackage(layout).bytes);

    std::unique_ptr<Package> package;
    ASSERT_TRUE(Package::Open(path.string(), package).ok());
    Error error;
    const std::vector<std::string> words = ReadWords(*package, error);
    EXPECT_EQ(error.kind, c.kind) << error.name();

    const BinaryRun run = RunBinary(VORLEX_BINARY, {"-p", "words", path.string()}, directory.path());
    EXPECT_EQ(words, Lines(run.output));
    EXPECT_EQ(run.errors, error.ok() ? "" : "vorlex: " + path.string() + ": " + error.message + "\n");
  }
}

TEST(LibraryPackage, PartsIntoSinksAndBuffers) {
  const SamplePackage sample = MakeSamplePackage();
  const std::string bytes = AsString(WritePackage(sample.layout).bytes);  // read in place
  std::unique_ptr<Package> package;
  ASSERT_TRUE(Package::OpenBytes(bytes, "sample.dic", package).ok());

  for (uint32_t k = 0; k < 4; ++k) {
    std::string part;
    ASSERT_TRUE(package->Part(k, part).ok());
    EXPECT_EQ(part, AsString(PartOf(sample.layout.stream, sample.layout.partSize, k)));
  }
  // A sink that has enough stops the part without an error.
  size_t pieces = 0;
  EXPECT_TRUE(package->Part(0, [&](const unsigned char*, size_t) { return ++pieces < 1; }).ok());
  EXPECT_EQ(pieces, 1u);
  std::string none;
  EXPECT_EQ(package->Part(4, none).kind, ErrorKind::kNoSuchPart);

  std::string xml;
  ASSERT_TRUE(package->Xml(xml).ok());
  EXPECT_EQ(xml, sample.xmlUtf8);
  PackageInfo info;
  ASSERT_TRUE(package->Info(info).ok());
  EXPECT_EQ(info.name, "Sample");
  EXPECT_EQ(info.languages, (std::vector<std::string>{"fr", "en"}));
  EXPECT_EQ(info.parts[3].size, sample.layout.partSize[3]);
}

// The library opens exactly the path it is given: "-" is a file of that
// name, not standard input, which only the command line reads for it.
TEST(LibraryPackage, OpensAFileNamedDash) {
  const SamplePackage sample = MakeSamplePackage();
  TemporaryDirectory directory;
  const Bytes bytes = WritePackage(sample.layout).bytes;
  std::ofstream(directory.path() / "-", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory.path());
  std::unique_ptr<Package> package;
  const Error opened = Package::Open("-", package);
  std::filesystem::current_path(before);
  ASSERT_TRUE(opened.ok()) << opened.message;
  PackageInfo info;
  ASSERT_TRUE(package->Info(info).ok());
  EXPECT_EQ(info.name, "Sample");
}

// Calls side by side, on one package and one system platform, each convert
// to their own set: one call's set never leaks into another's text.
TEST(LibraryPackage, CallsSideBySideEachWriteTheirOwnSet) {
  PackageLayout layout;
  layout.stream = Words({u"\u0432\u043e\u0434\u0430"});
  layout.partSize = {0, 0, 0, static_cast<uint32_t>(layout.stream.size())};
  layout.xml =
      Utf16Le(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><d>\u0432\u043e\u0434\u0430</d>");
  const std::string bytes = AsString(WritePackage(layout).bytes);  // read in place
  std::unique_ptr<Package> package;
  ASSERT_TRUE(Package::OpenBytes(bytes, "w.dic", package).ok());
  const char* const charsets[] = {"UTF-8", "CP1251"};
  std::string alone[2];
  for (int k = 0; k < 2; ++k) ASSERT_TRUE(package->Xml(alone[k], charsets[k]).ok());
  EXPECT_NE(alone[1].find("encoding=\"windows-1251\"?><d>\xE2\xEE\xE4\xE0</d>"),
            std::string::npos);
  const std::vector<std::string> words = {"\xD0\xB2\xD0\xBE\xD0\xB4\xD0\xB0"};
  EXPECT_NE(alone[0].find("<d>" + words[0] + "</d>"), std::string::npos);

  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        const int k = (t + round) % 2;
        std::string text;
        Error error;
        if (!package->Xml(text, charsets[k]).ok() || text != alone[k]) ++wrong;
        if (ReadWords(*package, error) != words || !error.ok()) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

// An error as a line; its kind is told by its message.
std::string Outcome(const Error& error) {
  return error.message + " (" + std::to_string(error.code) + ")\n";
}

// What every call gives on package, the outputs Extract wrote into parent
// included: a package read in place must give what it gives from its file.
std::string Transcript(const Package& package, const std::filesystem::path& parent) {
  std::string told;
  PackageInfo info;
  told += "info " + Outcome(package.Info(info)) + info.name + " " +
          std::to_string(info.blockCount) + "\n";
  std::string xml;
  told += "xml " + Outcome(package.Xml(xml)) + xml + "\n";
  for (uint32_t k = 0; k < 4; ++k) {
    std::string part;
    told += "part " + Outcome(package.Part(k, part)) + part + "\n";
  }
  Error error;
  for (const std::string& word : ReadWords(package, error)) told += word + "\n";
  told += "words " + Outcome(error);
  told += "test " + Outcome(package.Test());
  std::string directory;
  told += "extract " + Outcome(package.Extract(parent.string(), directory, {}));
  if (directory.empty()) return told;
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    written.push_back(entry.path());
  }
  std::sort(written.begin(), written.end());
  for (const std::filesystem::path& path : written) {
    std::ifstream in(path, std::ios::binary);
    told += path.filename().string() + ": " +
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) +
            "\n";
  }
  return told;
}

// Sets an environment variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    Set(value);
  }
  ~ScopedVariable() { Set(before_ ? before_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value != nullptr ? value : "");
#else
    if (value != nullptr) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> before_;
};

struct InPlaceCase {
  const char* name;
  void (*damage)(BuiltPackage& built);
};

// Bytes in memory and a reader by offset are read where they are, with no
// temporary file to spool them into (none can be made here), and every call
// gives what it gives on the same package as a file: the same outputs, the
// same failures at the same places.
TEST(LibraryPackage, ReadsBytesInPlaceAsItReadsAFile) {
  const InPlaceCase cases[] = {
      {"whole", [](BuiltPackage&) {}},
      {"a damaged block",
       [](BuiltPackage& built) { built.bytes[built.blockOffsets[1] + 3] ^= 0x55; }},
      {"cut short in its blocks",
       [](BuiltPackage& built) { built.bytes.resize(built.blockOffsets[1] + 2); }},
      {"cut short in its head", [](BuiltPackage& built) { built.bytes.resize(20); }},
  };
  const SamplePackage sample = MakeSamplePackage();
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuiltPackage built = WritePackage(sample.layout);
    ASSERT_GT(built.blockOffsets.size(), 2u);
    c.damage(built);
    TemporaryDirectory directory;
    const std::string bytes = AsString(built.bytes);

    std::unique_ptr<Package> fromFile;
    const std::string fileOpened =
        Outcome(Package::Open(WritePackageFile(directory, built.bytes).string(), fromFile));
    const std::string expected = fromFile ? Transcript(*fromFile, directory.path() / "file") : "";

    const ScopedVariable unwritable("TMPDIR", "/nonexistent");
    std::unique_ptr<Package> inMemory;
    EXPECT_EQ(Outcome(Package::OpenBytes(bytes, "words.dic", inMemory)), fileOpened);
    if (inMemory) {
      EXPECT_EQ(Transcript(*inMemory, directory.path() / "bytes"), expected);
    }

    std::unique_ptr<Package> read;
    const ByteReader reader = [&](uint64_t offset, unsigned char* buffer, size_t count,
                                  size_t& got) {
      got = offset < bytes.size() ? std::min<size_t>(count, bytes.size() - offset) : 0;
      std::memcpy(buffer, bytes.data() + std::min<size_t>(offset, bytes.size()), got);
      return true;
    };
    EXPECT_EQ(Outcome(Package::OpenReader(reader, bytes.size(), "words.dic", read)), fileOpened);
    if (read) {
      EXPECT_EQ(Transcript(*read, directory.path() / "reader"), expected);
    }
    EXPECT_EQ(!fromFile, !inMemory);
  }
}

// A reader that cannot read fails the read it was asked for, as a file that
// cannot be read does; what was read before it stays good.
// The thread count changes how the calls inflate, never what they give, a
// damaged block's failure included; it is the package's, for every call.
TEST(LibraryPackage, EveryThreadCountGivesWhatOneThreadGives) {
  const SamplePackage sample = MakeSamplePackage();
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "a damaged block" : "whole");
    BuiltPackage built = WritePackage(sample.layout);
    ASSERT_GT(built.blockOffsets.size(), 2u);
    if (damaged) built.bytes[built.blockOffsets[1] + 3] ^= 0x55;
    TemporaryDirectory directory;
    std::unique_ptr<Package> package;
    ASSERT_TRUE(Package::Open(WritePackageFile(directory, built.bytes).string(), package).ok());
    EXPECT_EQ(package->threads(), 0u);
    package->SetThreads(1);
    const std::string one = Transcript(*package, directory.path() / "1");
    for (const uint32_t threads : {2u, 7u, 16u, 0u}) {
      SCOPED_TRACE(threads);
      package->SetThreads(threads);
      EXPECT_EQ(package->threads(), threads);
      EXPECT_EQ(Transcript(*package, directory.path() / std::to_string(threads)), one);
    }
  }
}

TEST(LibraryPackage, AReaderThatFailsFailsTheRead) {
  const SamplePackage sample = MakeSamplePackage();
  const BuiltPackage built = WritePackage(sample.layout);
  const std::string bytes = AsString(built.bytes);
  const uint64_t failAt = built.blockOffsets[1];
  std::unique_ptr<Package> package;
  ASSERT_TRUE(Package::OpenReader(
                  [&](uint64_t offset, unsigned char* buffer, size_t count, size_t& got) {
                    if (offset >= failAt) return false;
                    got = std::min<size_t>(count, bytes.size() - offset);
                    std::memcpy(buffer, bytes.data() + offset, got);
                    return true;
                  },
                  bytes.size(), "words.dic", package)
                  .ok());
  std::string xml;
  EXPECT_TRUE(package->Xml(xml).ok());
  EXPECT_EQ(xml, sample.xmlUtf8);
  std::string part;
  EXPECT_EQ(package->Part(3, part).kind, ErrorKind::kReadBlock);
  EXPECT_EQ(package->Test().kind, ErrorKind::kReadBlock);
}

// An error says where it is: the damaged block and its part, or the output
// it concerns; and neither where it concerns none.
TEST(LibraryPackage, AnErrorSaysWhereItIs) {
  const SamplePackage sample = MakeSamplePackage();
  BuiltPackage built = WritePackage(sample.layout);
  ASSERT_GT(built.blockOffsets.size(), 2u);
  built.bytes[built.blockOffsets[1] + 3] ^= 0x55;
  TemporaryDirectory directory;
  std::unique_ptr<Package> package;
  ASSERT_TRUE(Package::Open(WritePackageFile(directory, built.bytes).string(), package).ok());

  const Error damaged = package->Test();
  EXPECT_EQ(damaged.kind, ErrorKind::kDecompressBlock);
  EXPECT_EQ(damaged.block, 1);
  EXPECT_GE(damaged.part, 0);
  EXPECT_LE(damaged.part, 3);
  EXPECT_EQ(damaged.path, "");

  const std::filesystem::path file = directory.path() / "a file";
  std::ofstream(file) << "x";
  std::string made;
  const Error output = package->Extract((file / "out").string(), made, {});
  EXPECT_EQ(output.kind, ErrorKind::kNotADirectory);
  EXPECT_NE(output.path, "");
  EXPECT_NE(output.message.find(output.path), std::string::npos) << output.message;
  EXPECT_EQ(output.block, -1);
  EXPECT_EQ(output.part, -1);
}

}  // namespace
}  // namespace vorlex::testing
