#include "text/word_list_file.h"

#include <memory>

#include "console/texts.h"
#include "package/destinations.h"
#include "platform/heap_block.h"
#include "text/word_list_converter.h"

namespace vorlex {
namespace {

// Reads of this size cost one system call per two megabytes.
constexpr size_t kReadSize = 2 * kMaxTextLength;

StageResult Dat3Failure(const char* message, SystemError code = 0) {
  return StageResult::Failure(ErrorLine::kCode, message, code);
}

// Writes the texts over the records they came from, then cuts the file.
// Safe because no text is longer than its record, so the writes never pass
// what has been read.
class InPlaceDestination final : public Destination {
 public:
  InPlaceDestination(Platform& platform, const File& file) : platform_(platform), file_(file) {}
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    const Status written = platform_.WriteAt(file_, written_, data, size);
    if (!written.ok()) return Dat3Failure(kDat3WriteMessage, written.code());
    written_ += size;
    return StageResult::Success();
  }
  StageResult Finish() override {
    // Stale record bytes behind the texts would be taken for words.
    const Status cut = platform_.Truncate(file_, written_);
    return cut.ok() ? StageResult::Success() : Dat3Failure(kDat3CutMessage, cut.code());
  }

 private:
  Platform& platform_;
  const File& file_;
  uint64_t written_ = 0;
};

// Writes the texts to a new file that takes the list's place once complete,
// and is removed otherwise.
class ReplacementDestination final : public Destination {
 public:
  ReplacementDestination(Platform& platform, std::string path, std::string target,
                         File& source)
      : platform_(platform), path_(path), target_(std::move(target)), source_(source),
        file_(platform, std::move(path),
              {kDat3CreateMessage, kDat3WriteMessage, ErrorLine::kCode}) {}
  ~ReplacementDestination() override {
    if (!created_ || kept_) return;
    (void)file_.Finish();
    // The failure being reported matters more than one to remove the file.
    (void)platform_.Remove(path_);
  }
  StageResult Open() override {
    StageResult opened = file_.Open();
    created_ = opened.ok();
    return opened;
  }
  StageResult Write(const unsigned char* data, size_t size) override {
    return file_.Write(data, size);
  }
  StageResult Finish() override {
    // Files still open cannot be replaced everywhere.
    (void)file_.Finish();
    source_.Close();
    const Status replaced = platform_.Replace(path_, target_);
    if (!replaced.ok()) return Dat3Failure(kDat3ReplaceMessage, replaced.code());
    kept_ = true;
    return StageResult::Success();
  }

 private:
  Platform& platform_;
  std::string path_;
  std::string target_;
  File& source_;
  FileDestination file_;
  bool created_ = false;
  bool kept_ = false;
};

}  // namespace

StageResult ConvertDat3File(Platform& platform, const std::string& path,
                            const std::string& temporaryPath) {
  const bool inPlace = platform.MaxBytesPerUnit() <= 2;
  HeapBlock input(platform, kReadSize);
  File list;
  const Status opened = inPlace ? platform.OpenForUpdate(path, list)
                                : platform.OpenForRead(path, list);
  if (!input) return Dat3Failure(kNotEnoughMemoryMessage, input.status().code());
  if (!opened.ok()) return Dat3Failure(kDat3OpenMessage, opened.code());

  std::unique_ptr<Destination> texts;
  if (inPlace) {
    texts = std::make_unique<InPlaceDestination>(platform, list);
  } else {
    texts = std::make_unique<ReplacementDestination>(platform, temporaryPath, path, list);
  }
  WordListConverter converter(platform, *texts, {.lines = false, .keepConverted = inPlace});
  if (StageResult r = converter.Open(); !r.ok()) return r;

  uint64_t offset = 0;
  while (!converter.ended()) {
    size_t got = 0;
    const Status read = platform.ReadAt(list, offset, input.get(), kReadSize, got);
    if (!read.ok()) return converter.Fail(Dat3Failure(kDat3ReadMessage, read.code()));
    if (StageResult r = converter.Write(input.get(), got); !r.ok()) return r;
    offset += got;
    if (got < kReadSize) break;
  }
  return converter.Finish();
}

}  // namespace vorlex
