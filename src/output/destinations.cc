#include "output/destinations.h"

namespace vorlex {

StageResult FileDestination::Open() {
  const std::string prefix = name_;
  const Status created = naming_ == Naming::kTemporary
                             ? platform_.CreateTemporary(directory_, prefix, file_, name_)
                             : platform_.Create(directory_, name_, file_);
  if (!created.ok()) {
    return StageResult::Failed(failures_.create, created.code());
  }
  created_ = true;
  return StageResult::Success();
}

StageResult FileDestination::Write(const unsigned char* data, size_t size) {
  if (size == 0) return StageResult::Success();
  const Status written = platform_.WriteAt(file_, written_, data, size);
  if (!written.ok()) {
    return StageResult::Failed(failures_.write, written.code());
  }
  written_ += size;
  return StageResult::Success();
}

StageResult FileDestination::Finish() {
  const Status closed = file_.Close();
  if (!closed.ok()) return StageResult::Failed(failures_.write, closed.code());
  return StageResult::Success();
}

void FileDestination::Discard() {
  if (!created_) return;
  (void)file_.Close();
  created_ = false;
  // The failure being reported matters more than one to remove the file.
  (void)platform_.Remove(directory_, name_);
}

StageResult StandardOutputDestination::Write(const unsigned char* data, size_t size) {
  const Status written =
      platform_.WriteStandardOutput(reinterpret_cast<const char*>(data), size);
  if (!written.ok()) {
    return StageResult::Failed(writeFailure_, written.code());
  }
  return StageResult::Success();
}

}  // namespace vorlex
