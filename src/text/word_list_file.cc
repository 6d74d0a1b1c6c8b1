/*
 * Routes the word list through a converter into a temporary file, which Complete moves to the
 * part's name; Finish comes first, as it flushes the last batch.
 */
#include "text/word_list_file.h"

namespace vorlex {

// texts_ is declared ahead of converter_, which holds a reference to it.
WordListFiles::WordListFiles(Platform& platform, TextConverter& converter,
                             const Directory& directory, std::string partName,
                             TextLosses* losses)
    : partName_(std::move(partName)),
      texts_(platform, directory, kTemporaryPrefix,
             {Failure::kCreateWordListFile, Failure::kWriteWordListFile},
             FileDestination::Naming::kTemporary),
      converter_(platform, converter, texts_, {.losses = losses}) {}

WordListFiles::~WordListFiles() { texts_.Discard(); }

StageResult WordListFiles::Complete() {
  StageResult placed = texts_.Place(partName_, Failure::kReplaceWordListFile);
  replaced_ = placed.ok();
  return placed;
}

}  // namespace vorlex
