/*
 * Carries a part's bytes to a file or to standard output and turns platform errors into stage
 * results. The file is written at a running offset between Open and either Finish, which keeps it,
 * or Discard, which removes it.
 */
#include "package/destinations.h"

namespace vorlex {

StageResult FileDestination::Open() {
  const Status created = platform_.Create(path_, file_);
  if (!created.ok()) {
    return StageResult::Failure(messages_.line, messages_.create, created.code());
  }
  created_ = true;
  return StageResult::Success();
}

StageResult FileDestination::Write(const unsigned char* data, size_t size) {
  if (size == 0) return StageResult::Success();
  const Status written = platform_.WriteAt(file_, written_, data, size);
  if (!written.ok()) {
    return StageResult::Failure(messages_.line, messages_.write, written.code());
  }
  written_ += size;
  return StageResult::Success();
}

StageResult FileDestination::Finish() {
  file_.Close();
  return StageResult::Success();
}

void FileDestination::Discard() {
  // Without a successful Open there is nothing of ours to remove; clearing created_ makes a second
  // Discard do nothing.
  if (!created_) return;
  file_.Close();
  created_ = false;
  // The failure being reported matters more than one to remove the file.
  (void)platform_.Remove(path_);
}

StageResult StandardOutputDestination::Write(const unsigned char* data, size_t size) {
  const Status written =
      platform_.WriteStandardOutput(reinterpret_cast<const char*>(data), size);
  if (!written.ok()) {
    return StageResult::Error(writeMessage_, written.code());
  }
  return StageResult::Success();
}

}  // namespace vorlex
