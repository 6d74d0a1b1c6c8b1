/*
 * Keeps the target untouched while new bytes go to a temporary file in the same directory, until
 * Complete swaps it in.
 */
#include "output/replacement_file.h"

#include <utility>

namespace vorlex {

ReplacementFile::ReplacementFile(Platform& platform, const Directory& directory,
                                 std::string target, const FileFailures& failures,
                                 Failure replace)
    : target_(std::move(target)),
      replace_(replace),
      file_(platform, directory, kTemporaryPrefix, failures, FileDestination::Naming::kTemporary) {}

// Does nothing after a successful Complete, as Place cleared the file's created flag; otherwise
// the temporary file goes.
ReplacementFile::~ReplacementFile() { file_.Discard(); }

StageResult ReplacementFile::Complete() {
  StageResult placed = file_.Place(target_, replace_);
  replaced_ = placed.ok();
  return placed;
}

}  // namespace vorlex
