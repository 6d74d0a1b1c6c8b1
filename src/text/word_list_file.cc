#include "text/word_list_file.h"

namespace vorlex {

WordListFiles::WordListFiles(Platform& platform, std::string partPath,
                             std::string temporaryPath)
    : platform_(platform),
      partPath_(std::move(partPath)),
      temporaryPath_(temporaryPath),
      texts_(platform, std::move(temporaryPath),
             {kDat3CreateMessage, kDat3WriteMessage, ErrorLine::kCode}),
      converter_(platform, texts_, {.lines = false, .keepConverted = false}) {}

WordListFiles::~WordListFiles() {
  if (replaced_ || !texts_.created()) return;
  (void)texts_.Finish();
  // The failure being reported matters more than one to remove the file.
  (void)platform_.Remove(temporaryPath_);
}

StageResult WordListFiles::Write(const unsigned char* data, size_t size) {
  // Past the list's end the part's bytes are still read, so that a failure
  // of the part itself shows.
  return converter_.ended() ? StageResult::Success() : converter_.Write(data, size);
}

StageResult WordListFiles::Complete() {
  // Files still open cannot be replaced everywhere; the texts' is closed by now.
  const Status replaced = platform_.Replace(temporaryPath_, partPath_);
  if (!replaced.ok()) return StageResult::Error(kDat3ReplaceMessage, replaced.code());
  replaced_ = true;
  return StageResult::Success();
}

}  // namespace vorlex
