#include "text/word_list_file.h"

namespace vorlex {

WordListFiles::WordListFiles(Platform& platform, const Directory& directory,
                             std::string partName, TextLosses* losses)
    : platform_(platform),
      directory_(directory),
      partName_(std::move(partName)),
      texts_(platform, directory, kTemporaryPrefix,
             {Failure::kCreateWordListFile, Failure::kWriteWordListFile},
             FileDestination::Naming::kTemporary),
      converter_(platform, texts_, {.losses = losses}) {}

WordListFiles::~WordListFiles() {
  if (!replaced_) texts_.Discard();
}

StageResult WordListFiles::Complete() {
  // Files still open cannot be replaced everywhere; the texts' is closed by now.
  const Status replaced = platform_.Replace(directory_, texts_.name(), partName_);
  if (!replaced.ok()) return StageResult::Failed(Failure::kReplaceWordListFile, replaced.code());
  replaced_ = true;
  return StageResult::Success();
}

}  // namespace vorlex
