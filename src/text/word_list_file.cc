#include "text/word_list_file.h"

namespace vorlex {

WordListFiles::WordListFiles(Platform& platform, std::string partPath,
                             std::string temporaryPath, const FileMessages& partMessages)
    : platform_(platform),
      partPath_(partPath),
      temporaryPath_(temporaryPath),
      part_(platform, std::move(partPath), partMessages),
      texts_(platform, std::move(temporaryPath),
             {kDat3CreateMessage, kDat3WriteMessage, ErrorLine::kCode}),
      converter_(platform, texts_, {.lines = false, .keepConverted = false}) {}

WordListFiles::~WordListFiles() {
  if (replaced_ || !texts_.created()) return;
  (void)texts_.Finish();
  // The failure being reported matters more than one to remove the file.
  (void)platform_.Remove(temporaryPath_);
}

StageResult WordListFiles::Open() {
  if (StageResult r = part_.Open(); !r.ok()) return r;
  conversion_ = converter_.Open();
  return StageResult::Success();
}

StageResult WordListFiles::Write(const unsigned char* data, size_t size) {
  if (StageResult r = part_.Write(data, size); !r.ok()) return r;
  if (conversion_.ok() && !converter_.ended()) conversion_ = converter_.Write(data, size);
  return StageResult::Success();
}

StageResult WordListFiles::Finish() { return part_.Finish(); }

StageResult WordListFiles::Complete() {
  if (conversion_.ok()) conversion_ = converter_.Finish();
  if (!conversion_.ok()) return conversion_;
  // Files still open cannot be replaced everywhere; both are closed by now.
  const Status replaced = platform_.Replace(temporaryPath_, partPath_);
  if (!replaced.ok()) {
    return StageResult::Error(kDat3ReplaceMessage, replaced.code());
  }
  replaced_ = true;
  return StageResult::Success();
}

}  // namespace vorlex
