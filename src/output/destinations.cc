#include "output/destinations.h"

#include <cstring>

namespace vorlex {

StageResult FileDestination::Open() {
  // Any failure to make an unnamed file is met again, and reported, by the
  // named one.
  if (naming_ == Naming::kTemporary && platform_.CreateUnnamedIn(directory_, file_).ok()) {
    created_ = true;
    unnamed_ = true;
    return StageResult::Success();
  }
  // A copy, because name_ is also where CreateTemporary puts the name it chose.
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
  const uint64_t start = given_ - heldSize_;
  const uint64_t end = (given_ + size) / alignment_ * alignment_;
  if (end == start) {
    std::memcpy(held_.data() + heldSize_, data, size);
    heldSize_ += size;
    given_ += size;
    return StageResult::Success();
  }
  const size_t taken = static_cast<size_t>(end - given_);
  const WritePiece pieces[] = {{held_.data(), heldSize_}, {data, taken}};
  const Status written = platform_.WritePiecesAt(file_, start, pieces);
  if (!written.ok()) {
    return StageResult::Failed(failures_.write, written.code());
  }
  heldSize_ = size - taken;
  std::memcpy(held_.data(), data + taken, heldSize_);
  given_ += size;
  return StageResult::Success();
}

StageResult FileDestination::WriteHeld() {
  if (heldSize_ == 0) return StageResult::Success();
  const Status written = platform_.WriteAt(file_, given_ - heldSize_, held_.data(), heldSize_);
  if (!written.ok()) return StageResult::Failed(failures_.write, written.code());
  heldSize_ = 0;
  return StageResult::Success();
}

StageResult FileDestination::Fail(const StageResult& failure) {
  if (StageResult r = WriteHeld(); !r.ok()) return r;
  return failure;
}

StageResult FileDestination::Finish() {
  if (StageResult r = WriteHeld(); !r.ok()) return r;
  if (unnamed_) return StageResult::Success();
  const Status closed = file_.Close();
  if (!closed.ok()) return StageResult::Failed(failures_.write, closed.code());
  return StageResult::Success();
}

void FileDestination::Discard() {
  heldSize_ = 0;
  if (!created_) return;
  (void)file_.Close();
  created_ = false;
  if (unnamed_) return;  // nothing to remove
  // The failure being reported matters more than one to remove the file.
  (void)platform_.Remove(directory_, name_);
}

StageResult FileDestination::Place(const std::string& name, Failure replace) {
  if (!unnamed_) {
    // Files still open cannot be replaced everywhere; this one was closed by
    // Finish.
    const Status replaced = platform_.Replace(directory_, name_, name);
    if (!replaced.ok()) return StageResult::Failed(replace, replaced.code());
    created_ = false;
    return StageResult::Success();
  }
  // The link needs the file still open, so here the close comes after it, the reverse of the named
  // case.
  const Status linked = platform_.LinkIn(directory_, file_, name);
  if (!linked.ok()) return StageResult::Failed(replace, linked.code());
  // Cleared before the close: the file now stands under its final name, and a later Discard must
  // not touch it.
  created_ = false;
  const Status closed = file_.Close();
  if (!closed.ok()) return StageResult::Failed(failures_.write, closed.code());
  return StageResult::Success();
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
