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
  if (!replaced_) texts_.Discard();
}

StageResult WordListFiles::Complete() {
  // Files still open cannot be replaced everywhere; the texts' is closed by now.
  const Status replaced = platform_.Replace(temporaryPath_, partPath_);
  if (!replaced.ok()) return StageResult::Error(kDat3ReplaceMessage, replaced.code());
  replaced_ = true;
  return StageResult::Success();
}

}  // namespace vorlex
