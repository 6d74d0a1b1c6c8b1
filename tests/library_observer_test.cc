// The library's long calls, followed and cancelled through an Observer: the
// progress the tool's bar counts, and a cancellation answered within one
// block that leaves what an interrupted run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "package_writer.h"
#include "run_binary.h"
#include "vorlex/vorlex.h"

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kBlock = 0x100;

// Every part over more than one block, the word list's too.
PackageLayout SeveralBlocks() {
  PackageLayout layout;
  layout.blockSize = kBlock;
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t size = 300 + 170 * k;
    for (uint32_t i = 0; i < size; ++i) {
      layout.stream.push_back(static_cast<unsigned char>(i * 7 + k));
    }
    layout.partSize[k] = size;
  }
  Bytes words;
  for (int i = 0; i < 60; ++i) AppendWordRecord(words, u"word" + std::u16string(1, u'a' + i % 26));
  layout.stream.insert(layout.stream.end(), words.begin(), words.end());
  layout.partSize[3] = static_cast<uint32_t>(words.size());
  layout.xml = Utf16Le(u"<d name=\"several\"/>");
  return layout;
}

uint64_t PartsSize(const PackageLayout& layout) {
  uint64_t size = 0;
  for (uint32_t part : layout.partSize) size += part;
  return size;
}

// Every file directory holds, by name, with its bytes.
std::map<std::string, std::string> FilesIn(const fs::path& directory) {
  std::map<std::string, std::string> files;
  if (!fs::exists(directory)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

// One of the long calls, run with observer; parent takes Extract's output.
struct Call {
  std::string name;
  uint64_t total;  // the bytes it reads
  std::function<Error(const Package&, const Observer&, const fs::path& parent)> run;
};

std::vector<Call> LongCalls(const PackageLayout& layout) {
  std::vector<Call> calls = {
      {"Test", PartsSize(layout),
       [](const Package& package, const Observer& observer, const fs::path&) {
         return package.Test(observer);
       }},
      {"Extract", PartsSize(layout),
       [](const Package& package, const Observer& observer, const fs::path& parent) {
         Package::ExtractOptions options;
         options.observer = observer;
         std::string directory;
         return package.Extract(parent.string(), directory, options);
       }},
      {"Words", layout.partSize[3],
       [](const Package& package, const Observer& observer, const fs::path&) {
         std::unique_ptr<WordStream> words;
         if (Error error = package.Words(words, observer); !error.ok()) return error;
         for (std::string_view word; words->Next(word);) {
         }
         return words->error();
       }},
  };
  for (uint32_t k = 0; k < 4; ++k) {
    calls.push_back({"Part " + std::to_string(k), layout.partSize[k],
                     [k](const Package& package, const Observer& observer, const fs::path&) {
                       return package.Part(
                           k, [](const unsigned char*, size_t) { return true; }, observer);
                     }});
  }
  return calls;
}

// The package over several blocks, opened from bytes it reads in place.
class LibraryObserver : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = AsString(WritePackage(layout_).bytes);
    const Error opened = Package::OpenBytes(bytes_, "w.dic", package_);
    ASSERT_TRUE(opened.ok()) << opened.message;
  }

  const PackageLayout layout_ = SeveralBlocks();
  std::string bytes_;  // held while the package is open
  std::unique_ptr<Package> package_;
};

TEST_F(LibraryObserver, ProgressGoesUpByAtMostABlockToTheTotal) {
  for (const Call& call : LongCalls(layout_)) {
    SCOPED_TRACE(call.name);
    TemporaryDirectory parent;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    Observer observer;
    observer.progressed = [&](uint64_t done, uint64_t total) { reports.emplace_back(done, total); };
    const Error error = call.run(*package_, observer, parent.path());
    ASSERT_TRUE(error.ok()) << error.message;
    ASSERT_GT(reports.size(), 2u);
    EXPECT_EQ(reports.front(), std::make_pair(uint64_t{0}, call.total));
    for (size_t i = 1; i < reports.size(); ++i) {
      EXPECT_EQ(reports[i].second, call.total);
      EXPECT_GT(reports[i].first, reports[i - 1].first) << i;
      EXPECT_LE(reports[i].first - reports[i - 1].first, kBlock) << i;
    }
    EXPECT_EQ(reports.back().first, call.total);
  }
}

// Cancelled once the first bytes are reported: nothing more is read, and
// the call fails with its own kind.
TEST_F(LibraryObserver, ACancelIsAnsweredWithinOneBlock) {
  for (const Call& call : LongCalls(layout_)) {
    SCOPED_TRACE(call.name);
    TemporaryDirectory parent;
    bool cancel = false;
    uint64_t doneAtCancel = 0;
    uint64_t done = 0;
    Observer observer;
    observer.progressed = [&](uint64_t now, uint64_t) {
      done = now;
      if (!cancel && now > 0) {
        cancel = true;
        doneAtCancel = now;
      }
    };
    observer.cancelled = [&] { return cancel; };
    const Error error = call.run(*package_, observer, parent.path());
    EXPECT_EQ(error.kind, ErrorKind::kCancelled);
    EXPECT_EQ(error.message, "Cancelled");
    ASSERT_TRUE(cancel);
    EXPECT_LE(done - doneAtCancel, kBlock);
  }
}

// What is written stays, a data part cut where the call stopped, the word
// list's temporary file gone: at the first check, what the tool leaves when
// a signal stops it there.
TEST_F(LibraryObserver, ACancelledExtractLeavesWhatAnInterruptedRunLeaves) {
  std::string xml;
  ASSERT_TRUE(package_->Xml(xml).ok());

  TemporaryDirectory tool;
  WriteFileBytes(tool.path() / "w.dic", AsString(WritePackage(layout_).bytes));
  const BinaryRun run = RunBinary(VORLEX_BINARY, {"w.dic"}, tool.path(), {.pendingSignal = SIGINT});
  ASSERT_EQ(run.status, 128 + SIGINT);
  const std::map<std::string, std::string> interrupted = FilesIn(tool.path() / "w");
  EXPECT_EQ(interrupted, (std::map<std::string, std::string>{{"w.xml", xml}, {"w.da0", ""}}));
  std::map<std::string, std::string> firstBlock = interrupted;
  firstBlock["w.da0"] = AsString(PartOf(layout_.stream, layout_.partSize, 0)).substr(0, kBlock);

  std::map<std::string, std::string> beforeTheWordList = {{"w.xml", xml}};
  uint64_t at = 0;
  for (uint32_t k = 0; k < 3; ++k) {
    beforeTheWordList["w.da" + std::to_string(k)] =
        AsString(PartOf(layout_.stream, layout_.partSize, k));
    at += layout_.partSize[k];
  }
  const struct {
    const char* name;
    uint64_t after;  // cancelled once more bytes than these are reported
    std::map<std::string, std::string> left;
  } cases[] = {
      {"from the start", 0, interrupted},
      {"in the first part", 1, firstBlock},
      {"in the word list", at, beforeTheWordList},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory parent;
    uint64_t done = 0;
    Package::ExtractOptions options;
    options.observer.progressed = [&](uint64_t now, uint64_t) { done = now; };
    options.observer.cancelled = [&] { return c.after == 0 || done > c.after; };
    std::string directory;
    const Error error = package_->Extract(parent.path().string(), directory, options);
    EXPECT_EQ(error.kind, ErrorKind::kCancelled);
    EXPECT_EQ(FilesIn(parent.path() / "w"), c.left);
    EXPECT_TRUE(TemporaryFilesIn(parent.path() / "w").empty());
  }
}

}  // namespace
}  // namespace vorlex::testing
