/*
 * Stands in for the operating system in tests: files, directories, standard streams, allocations
 * and locks all live in this object's containers. Paths are reduced by Resolve and looked up in
 * files_, whose values are shared byte vectors, so that a name, a second name and an open handle
 * can hold the same contents. Opening or creating puts an entry in handles_ under a new id, reads
 * and writes go through that entry, and Close erases it. Calls that can be made to fail pass
 * through Injected, which logs them in order and picks the one to fail. Tests set up files and
 * faults first and look at files, logs and counts after the run.
 */
#include "memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forwarding_converter.h"
#include "system/posix/iconv_text_converter.h"
#include "system/posix/terminal_characters.h"

namespace vorlex::testing {

// The listed operations have error codes of their own, so a test can tell from the code which one
// failed. Opens, creations, renames, removals and directory calls share EACCES.
SystemError MemoryPlatform::InjectedError(Op op) {
  switch (op) {
    case Op::kRead: return EIO;
    case Op::kWrite: return ENOSPC;
    case Op::kAllocate: return ENOMEM;
    case Op::kConvert: return E2BIG;
    case Op::kSize: return EOVERFLOW;
    case Op::kClose: return EDQUOT;
    default: return EACCES;
  }
}

// The root must be there from the start: CreateNew and MakeDirectory refuse a path whose parent is
// not in directories_.
MemoryPlatform::MemoryPlatform() {
  directories_.insert("/");
  SetCharset("UTF-8");
}

// Frees what a run left allocated. Blocks given to spare_ have left allocations_ by then, so none
// is freed twice.
MemoryPlatform::~MemoryPlatform() {
  for (const auto& allocation : allocations_) std::free(allocation.first);
}

// Aborts on a name iconv cannot open, so that LocaleConverter can rely on charsetName_. Converters
// opened earlier keep the charset they were made with.
void MemoryPlatform::SetCharset(const std::string& charsetName) {
  if (!IconvTextConverter::Named(charsetName)) std::abort();
  charsetName_ = charsetName;
}

std::vector<TerminalCharacter> MemoryPlatform::TerminalCharacters(std::string_view text) {
  return SplitForTerminal(text, charsetName_);
}

// iconv's converter, whose conversions the platform may fail first.
class MemoryPlatform::Converter final : public ForwardingConverter {
 public:
  Converter(MemoryPlatform& platform, std::unique_ptr<TextConverter> iconv)
      : ForwardingConverter(std::move(iconv)), platform_(platform) {}
  Status ConvertText(const void* utf16le, size_t unitCount, char* out, size_t capacity,
                     size_t& written, size_t& replaced) override {
    // Cleared before the fault is tried, so a caller that looks at the counts after an injected
    // failure finds zeros.
    written = 0;
    replaced = 0;
    if (platform_.Injected(Op::kConvert)) return Status::Failure(InjectedError(Op::kConvert));
    return ForwardingConverter::ConvertText(utf16le, unitCount, out, capacity, written, replaced);
  }

 private:
  MemoryPlatform& platform_;
};

// An empty name stands for the current charset. An unknown one gives EINVAL and leaves converter
// as it was.
Status MemoryPlatform::OpenConverter(const std::string& name,
                                     std::unique_ptr<TextConverter>& converter) {
  std::unique_ptr<TextConverter> iconv =
      IconvTextConverter::Named(name.empty() ? charsetName_ : name);
  if (!iconv) return Status::Failure(EINVAL);
  converter = std::make_unique<Converter>(*this, std::move(iconv));
  return Status::Ok();
}

std::unique_ptr<TextConverter> MemoryPlatform::LocaleConverter() {
  std::unique_ptr<TextConverter> converter;
  if (!OpenConverter("", converter).ok()) std::abort();
  return converter;
}

// Works on the text alone, without asking whether any part exists, and takes relative paths from
// the root. Empty parts and "." are dropped and ".." removes the part before it, or nothing at the
// root: "out//./x/../y.xml" becomes "/out/y.xml", and "" becomes "/". The result has no trailing
// slash and is never empty, which lets PathIn use "" for failure.
std::string MemoryPlatform::Resolve(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string resolved;
  for (const std::string& part : parts) resolved += "/" + part;
  return resolved.empty() ? "/" : resolved;
}

// Takes only a path from Resolve, which has a slash at its start: "/a/b" gives "/a", "/a" gives
// "/", and the root is its own parent.
std::string MemoryPlatform::Parent(const std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

// Puts a new vector under the path, so handles and links to an earlier file there keep the old
// bytes. The parent directory is neither checked nor added.
void MemoryPlatform::AddFile(const std::string& path, Bytes bytes) {
  files_[Resolve(path)] = std::make_shared<Bytes>(std::move(bytes));
}

void MemoryPlatform::AddDirectory(const std::string& path) {
  directories_.insert(Resolve(path));
}

void MemoryPlatform::AddPipe(const std::string& path) { pipes_.insert(Resolve(path)); }

// A later call starts the input over from its first byte. No single ReadStandardInput returns more
// than piece bytes, which lets a test force short reads.
void MemoryPlatform::SetStandardInput(Bytes bytes, bool regularFile, size_t piece) {
  standardInput_ = std::move(bytes);
  standardInputRead_ = 0;
  standardInputIsFile_ = regularFile;
  standardInputPiece_ = piece;
}

// Both names share one vector, so a write through one shows in the other and both have the same
// identity. With no file at existing, at() throws.
void MemoryPlatform::AddLink(const std::string& existing, const std::string& path) {
  files_[Resolve(path)] = files_.at(Resolve(existing));
}

void MemoryPlatform::MoveDirectory(const std::string& from, const std::string& to) {
  // The slash at the end keeps a sibling with the same beginning in place: moving "/a" to "/b"
  // turns "/a/x" into "/b/x" but leaves "/ab" alone. The directory itself has no such slash, hence
  // the separate comparison with path + "/".
  const std::string source = Resolve(from) + "/";
  const std::string target = Resolve(to) + "/";
  auto moved = [&](const std::string& path) {
    return path.compare(0, source.size(), source) == 0 || path + "/" == source;
  };
  auto renamed = [&](const std::string& path) {
    return path + "/" == source ? Resolve(to) : target + path.substr(source.size());
  };
  std::map<std::string, Node> files;
  for (auto& [path, node] : files_) files[moved(path) ? renamed(path) : path] = node;
  files_ = std::move(files);
  std::set<std::string> directories;
  for (const std::string& path : directories_) directories.insert(moved(path) ? renamed(path) : path);
  directories_ = std::move(directories);
  // An open directory handle follows the move, so names looked up through it are found in the new
  // place. File handles, known by their non-null node, keep the path they were opened under, which
  // faults and the read and write logs go by.
  for (auto& [id, open] : handles_) {
    if (open.node == nullptr && moved(open.path)) open.path = renamed(open.path);
  }
}

bool MemoryPlatform::HasFile(const std::string& path) const {
  return files_.count(Resolve(path)) != 0;
}

bool MemoryPlatform::HasDirectory(const std::string& path) const {
  return directories_.count(Resolve(path)) != 0;
}

// A missing file gives the same empty bytes as an empty one; HasFile tells them apart. The
// reference lasts only as long as the file's vector, so take it anew after the file is replaced.
const Bytes& MemoryPlatform::FileBytes(const std::string& path) const {
  static const Bytes kNone;
  const auto found = files_.find(Resolve(path));
  return found == files_.end() ? kNone : *found->second;
}

std::string MemoryPlatform::FileText(const std::string& path) const {
  const Bytes& bytes = FileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> MemoryPlatform::Files() const {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

// Looks at the names CreateTemporary gave out and keeps those still in files_. One that Replace
// has renamed or Remove has deleted no longer counts.
std::vector<std::string> MemoryPlatform::TemporaryFiles() const {
  std::vector<std::string> paths;
  for (const std::string& path : temporaryPaths_) {
    if (files_.count(path) != 0) paths.push_back(path);
  }
  return paths;
}

// Offsets come in the order of the calls. A read that was made to fail is not among them, while
// one past the end of the file is.
std::vector<uint64_t> MemoryPlatform::ReadOffsets(const std::string& path) const {
  std::vector<uint64_t> offsets;
  for (const auto& [file, offset] : reads_) {
    if (file == Resolve(path)) offsets.push_back(offset);
  }
  return offsets;
}

// Has side effects, so an operation must call it exactly once per attempt. A call picked by
// failCall_ fails whatever its kind, and does not count towards fault_.
bool MemoryPlatform::Injected(Op op, const std::string& path) {
  callLog_.push_back(op);
  if (CallCount() == failCall_) return true;
  if (op != fault_.op) return false;
  // The fault's path is matched as an ending: ".da1" fits "/out/lex.da1", and an empty one fits
  // every path.
  if (path.size() < fault_.path.size() ||
      path.compare(path.size() - fault_.path.size(), std::string::npos, fault_.path) != 0) {
    return false;
  }
  if (fault_.after && !HasReached(*fault_.after)) return false;
  // Calls are counted only once kind, path and stage all fit, and equality makes the fault strike
  // once: with nth 2 the second matching call fails and the third succeeds again.
  return ++matchingCalls_ == fault_.nth;
}

bool MemoryPlatform::HasReached(RunStage stage) const {
  return std::find(stages_.begin(), stages_.end(), stage) != stages_.end();
}

// Each poll made after the chosen stage counts nth down: with nth 3, two polls return 0 and the
// third returns the signal. From then on every poll returns it, as interrupted_ stays set.
int MemoryPlatform::InterruptSignal() {
  if (!interrupted_ && interrupt_.signal != 0 &&
      (!interrupt_.after || HasReached(*interrupt_.after))) {
    interrupted_ = --interrupt_.nth <= 0;
  }
  return interrupted_ ? interrupt_.signal : 0;
}

const MemoryPlatform::Open* MemoryPlatform::Find(const Handle& handle) const {
  const auto found = handles_.find(handle.id());
  return found == handles_.end() ? nullptr : &found->second;
}

// Gives "" for a closed handle, a file's handle or a name with a slash, and callers turn that into
// EBADF. The path is built from the handle's entry at each call, so it is right after
// MoveDirectory too.
std::string MemoryPlatform::PathIn(const Directory& directory, const std::string& name) const {
  const Open* open = Find(directory);
  if (open == nullptr || open->node != nullptr || name.find('/') != std::string::npos) return "";
  return Resolve(open->path + "/" + name);
}

// The file must be in files_ already. The handle shares its contents, so they stay readable after
// the name is removed or replaced.
Status MemoryPlatform::Opened(const std::string& resolved, bool writable, File& file) {
  handles_[nextHandle_] = Open{resolved, files_.at(resolved), writable};
  file = File(*this, nextHandle_++);
  return Status::Ok();
}

Status MemoryPlatform::OpenForRead(const std::string& path, File& file) {
  const std::string resolved = Resolve(path);
  if (Injected(Op::kOpen, resolved)) return Status::Failure(InjectedError(Op::kOpen));
  if (directories_.count(resolved) != 0) return Status::Failure(EISDIR);
  if (pipes_.count(resolved) != 0) return Status::Failure(NotSeekableError());
  if (files_.count(resolved) == 0) return Status::Failure(ENOENT);
  return Opened(resolved, false, file);
}

// A regular file is opened as it is, from its start, and never read as a
// stream.
Status MemoryPlatform::OpenStandardInput(File& file, bool& inPlace) {
  inPlace = false;
  if (Injected(Op::kOpen, kStandardInputPath)) return Status::Failure(InjectedError(Op::kOpen));
  // Success with inPlace false and no file opened tells the caller to read through
  // ReadStandardInput instead.
  if (!standardInputIsFile_) return Status::Ok();
  handles_[nextHandle_] = Open{kStandardInputPath, std::make_shared<Bytes>(standardInput_), false};
  file = File(*this, nextHandle_++);
  inPlace = true;
  return Status::Ok();
}

Status MemoryPlatform::ReadStandardInput(void* buffer, size_t count, size_t& got) {
  got = 0;
  if (Injected(Op::kRead, kStandardInputPath)) return Status::Failure(InjectedError(Op::kRead));
  // The end of input is a success with got 0. Ten bytes with a piece of 4 and a large buffer come
  // as 4, 4, 2 and then 0.
  got = std::min({count, standardInputPiece_, StandardInputLeft()});
  if (got != 0) std::memcpy(buffer, standardInput_.data() + standardInputRead_, got);
  standardInputRead_ += got;
  return Status::Ok();
}

// Held only by its handle, so it is gone once closed.
Status MemoryPlatform::CreateUnnamedTemporary(File& file) {
  if (Injected(Op::kCreate, kSpoolPath)) return Status::Failure(InjectedError(Op::kCreate));
  handles_[nextHandle_] = Open{kSpoolPath, std::make_shared<Bytes>(), true};
  file = File(*this, nextHandle_++);
  ++unnamedTemporaries_;
  return Status::Ok();
}

// Leaves fault injection to its callers, which must call Injected first.
Status MemoryPlatform::CreateNew(const std::string& resolved, File& file) {
  if (directories_.count(resolved) != 0 || files_.count(resolved) != 0) {
    return Status::Failure(EEXIST);
  }
  if (directories_.count(Parent(resolved)) == 0) return Status::Failure(ENOENT);
  files_[resolved] = std::make_shared<Bytes>();
  const Status opened = Opened(resolved, true, file);
  // The hook runs once the file exists and its handle is open, so it can change the tree in the
  // middle of a run. The handle keeps its contents even if the hook removes the name.
  if (onCreate_) onCreate_(resolved);
  return opened;
}

Status MemoryPlatform::Create(const Directory& directory, const std::string& name, File& file) {
  const std::string resolved = PathIn(directory, name);
  if (resolved.empty()) return Status::Failure(EBADF);
  // Tried before the old file is erased, so an injected failure leaves that file in place.
  if (Injected(Op::kCreate, resolved)) return Status::Failure(InjectedError(Op::kCreate));
  if (directories_.count(resolved) != 0) return Status::Failure(EISDIR);
  files_.erase(resolved);  // a file there keeps its contents under its other names
  return CreateNew(resolved, file);
}

// Names count up from 1, so that tests know them; one taken is skipped.
Status MemoryPlatform::CreateTemporary(const Directory& directory, const std::string& prefix,
                                       File& file, std::string& name) {
  // Only EEXIST leads to another try; any other error ends the loop. Each try is logged as a
  // creation of its own, and temporaries_ is never set back, so a number is not used twice.
  for (;;) {
    char number[24];
    std::snprintf(number, sizeof number, "%08ld", ++temporaries_);
    name = prefix + number + ".tmp";
    const std::string resolved = PathIn(directory, name);
    if (resolved.empty()) return Status::Failure(EBADF);
    if (Injected(Op::kCreate, resolved)) return Status::Failure(InjectedError(Op::kCreate));
    const Status created = CreateNew(resolved, file);
    if (created.ok()) temporaryPaths_.insert(resolved);
    if (created.ok() || created.code() != EEXIST) return created;
  }
}

Status MemoryPlatform::CreateUnnamedIn(const Directory& directory, File& file) {
  const std::string resolved = PathIn(directory, kUnnamedName);
  if (resolved.empty()) return Status::Failure(EBADF);
  // Without unnamed files the call is refused before anything is tried, as
  // the system refuses the flag, and counts as no call that can be failed.
  if (!unnamedFiles_) return Status::Failure(EOPNOTSUPP);
  if (Injected(Op::kCreate, resolved)) return Status::Failure(InjectedError(Op::kCreate));
  // The contents are not entered in files_: they vanish with the handle unless LinkIn gives them a
  // name first.
  handles_[nextHandle_] = Open{resolved, std::make_shared<Bytes>(), true};
  file = File(*this, nextHandle_++);
  return Status::Ok();
}

Status MemoryPlatform::ReadAt(const File& file, uint64_t offset, void* buffer, size_t count,
                              size_t& got) {
  got = 0;
  const Open* handle = Find(file);
  if (handle == nullptr || handle->node == nullptr) return Status::Failure(EBADF);
  if (Injected(Op::kRead, handle->path)) return Status::Failure(InjectedError(Op::kRead));
  reads_.emplace_back(handle->path, offset);
  const Bytes& bytes = *handle->node;
  // The comparison keeps the unsigned subtraction from wrapping when offset lies past the end,
  // where the read succeeds with got 0. In 0x280 bytes, a read of 0x100 at 0x220 gets 0x60.
  const uint64_t available = offset < bytes.size() ? bytes.size() - offset : 0;
  got = static_cast<size_t>(std::min<uint64_t>(available, count));
  if (got != 0) std::memcpy(buffer, bytes.data() + offset, got);
  return Status::Ok();
}

Status MemoryPlatform::WriteAt(const File& file, uint64_t offset, const void* data,
                               size_t count) {
  const Open* handle = Find(file);
  if (handle == nullptr || handle->node == nullptr || !handle->writable) {
    return Status::Failure(EBADF);
  }
  writes_.push_back({handle->path, offset, count});
  const bool injected = Injected(Op::kWrite, handle->path);
  // An injected failure still writes the first half, as a disk that fills up midway would: of 9
  // bytes, 4 are stored. Callers are thus tested with partial output in the file.
  const size_t put = injected ? count / 2 : count;
  Bytes& bytes = *handle->node;
  if (bytes.size() < offset + put) bytes.resize(offset + put);
  if (put != 0) std::memcpy(bytes.data() + offset, data, put);
  return injected ? Status::Failure(InjectedError(Op::kWrite)) : Status::Ok();
}

// Joined into one write, so the pieces make one log entry and one call that can fail. When it
// fails, the half is taken of the joined bytes: pieces of 6 and 4 bytes leave 5 bytes of the
// first.
Status MemoryPlatform::WritePiecesAt(const File& file, uint64_t offset,
                                     std::span<const WritePiece> pieces) {
  std::string joined;
  for (const WritePiece& piece : pieces) {
    joined.append(static_cast<const char*>(piece.data), piece.count);
  }
  return WriteAt(file, offset, joined.data(), joined.size());
}

Status MemoryPlatform::Size(const File& file, uint64_t& size) {
  const Open* handle = Find(file);
  if (handle == nullptr || handle->node == nullptr) return Status::Failure(EBADF);
  if (Injected(Op::kSize, handle->path)) return Status::Failure(InjectedError(Op::kSize));
  size = handle->node->size();
  return Status::Ok();
}

// A file is known by its contents' address, a directory by its path's.
Status MemoryPlatform::Identify(const Handle& handle, FileIdentity& identity) {
  const Open* open = Find(handle);
  if (open == nullptr) return Status::Failure(EBADF);
  // The leading 1 or 0 separates directories from files, so that a path's hash can never be taken
  // for a file's address. IdentifyIn must build its pairs the same way, or the two could not be
  // compared.
  identity = {open->node == nullptr ? 1u : 0u,
              open->node == nullptr ? std::hash<std::string>()(open->path)
                                    : reinterpret_cast<uintptr_t>(open->node.get())};
  return Status::Ok();
}

Status MemoryPlatform::IdentifyIn(const Directory& directory, const std::string& name,
                                  FileIdentity& identity) {
  const std::string resolved = PathIn(directory, name);
  if (resolved.empty()) return Status::Failure(EBADF);
  if (directories_.count(resolved) != 0) {
    identity = {1, std::hash<std::string>()(resolved)};
    return Status::Ok();
  }
  const auto found = files_.find(resolved);
  if (found == files_.end()) return Status::Failure(ENOENT);
  identity = {0, reinterpret_cast<uintptr_t>(found->second.get())};
  return Status::Ok();
}

// The Links argument makes no difference, as no symbolic links are kept here.
PathKind MemoryPlatform::Exists(const std::string& path, Links) {
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) != 0) return PathKind::kDirectory;
  return files_.count(resolved) != 0 ? PathKind::kOther : PathKind::kNothing;
}

Status MemoryPlatform::MakeDirectory(const std::string& path) {
  const std::string resolved = Resolve(path);
  if (Injected(Op::kMakeDirectory, resolved)) {
    return Status::Failure(InjectedError(Op::kMakeDirectory));
  }
  // Needs its own check, since Resolve turns "" into the root and the answer would be EEXIST.
  if (path.empty()) return Status::Failure(ENOENT);
  if (Exists(resolved, Links::kAsThemselves) != PathKind::kNothing) return Status::Failure(EEXIST);
  if (directories_.count(Parent(resolved)) == 0) return Status::Failure(ENOENT);
  // As mkdir: "x/." or "x/.." names a directory that is there or none at all.
  const std::string last = path.substr(path.find_last_of('/') + 1);
  if (last == "." || last == "..") return Status::Failure(ENOENT);
  directories_.insert(resolved);
  return Status::Ok();
}

// Gives the last part after resolving, so "/out/lex/.." yields "out". The root's name is empty.
Status MemoryPlatform::DirectoryName(const std::string& path, std::string& name) {
  const std::string resolved = Resolve(path);
  if (Injected(Op::kDirectoryName, resolved)) {
    return Status::Failure(InjectedError(Op::kDirectoryName));
  }
  if (directories_.count(resolved) == 0) {
    return Status::Failure(files_.count(resolved) != 0 ? ENOTDIR : ENOENT);
  }
  name = resolved.substr(resolved.rfind('/') + 1);
  return Status::Ok();
}

Status MemoryPlatform::OpenDirectory(const std::string& path, Directory& directory) {
  const std::string resolved = Resolve(path);
  if (Injected(Op::kOpenDirectory, resolved)) {
    return Status::Failure(InjectedError(Op::kOpenDirectory));
  }
  if (directories_.count(resolved) == 0) {
    return Status::Failure(files_.count(resolved) != 0 ? ENOTDIR : ENOENT);
  }
  // The null node is what marks a handle as a directory's; PathIn and LockDirectory refuse handles
  // that have one.
  handles_[nextHandle_] = Open{resolved, nullptr, false};
  directory = Directory(*this, nextHandle_++);
  return Status::Ok();
}

Status MemoryPlatform::Replace(const Directory& directory, const std::string& from,
                               const std::string& to) {
  const std::string source = PathIn(directory, from);
  const std::string target = PathIn(directory, to);
  if (source.empty() || target.empty()) return Status::Failure(EBADF);
  if (Injected(Op::kReplace, source)) return Status::Failure(InjectedError(Op::kReplace));
  const auto found = files_.find(source);
  if (found == files_.end()) return Status::Failure(ENOENT);
  // Taken out before the target is set, so renaming a file to its own name keeps it. The vector
  // itself moves, so open handles and the file's identity stay valid; the target's old contents
  // live on only through handles or other names.
  Node node = std::move(found->second);
  files_.erase(found);
  files_[target] = std::move(node);
  return Status::Ok();
}

Status MemoryPlatform::LinkIn(const Directory& directory, const File& file,
                              const std::string& name) {
  const Open* handle = Find(file);
  const std::string target = PathIn(directory, name);
  if (handle == nullptr || handle->node == nullptr || target.empty()) return Status::Failure(EBADF);
  // Shares its kind with Replace, so one fault covers both ways of putting a finished file in
  // place. The path matched is the one the file was opened under, not the new name.
  if (Injected(Op::kReplace, handle->path)) return Status::Failure(InjectedError(Op::kReplace));
  if (directories_.count(target) != 0) return Status::Failure(EISDIR);
  files_[target] = handle->node;  // a file there keeps its contents under its other names
  return Status::Ok();
}

Status MemoryPlatform::Remove(const Directory& directory, const std::string& name) {
  const std::string resolved = PathIn(directory, name);
  if (resolved.empty()) return Status::Failure(EBADF);
  if (Injected(Op::kRemove, resolved)) return Status::Failure(InjectedError(Op::kRemove));
  return files_.erase(resolved) != 0 ? Status::Ok() : Status::Failure(ENOENT);
}

// The lock belongs to the handle: a second handle on the same path is refused, while locking again
// through the same one succeeds. Closing the handle erases its entry and with it the lock.
Status MemoryPlatform::LockDirectory(const Directory& directory) {
  const auto found = handles_.find(directory.id());
  if (found == handles_.end() || found->second.node != nullptr) return Status::Failure(EBADF);
  Open& open = found->second;
  if (Injected(Op::kLockDirectory, open.path)) {
    return Status::Failure(InjectedError(Op::kLockDirectory));
  }
  for (const auto& [id, other] : handles_) {
    if (id != found->first && other.locked && other.path == open.path) {
      return Status::Failure(DirectoryInUseError());
    }
  }
  open.locked = true;
  return Status::Ok();
}

std::string MemoryPlatform::DescribeError(SystemError code) {
  return std::strerror(static_cast<int>(code));
}

Status MemoryPlatform::Allocate(size_t bytes, void*& block) {
  block = nullptr;
  // Noted before anything can fail, so a refused request counts towards the largest as well.
  largestAllocation_ = std::max(largestAllocation_, bytes);
  if (Injected(Op::kAllocate)) return Status::Failure(InjectedError(Op::kAllocate));
  // A request for zero bytes gets a block of one, so success always comes with a block that is not
  // null and that Free can find.
  size_t capacity = bytes == 0 ? 1 : bytes;
  const bool large = spare_ != nullptr && bytes >= SpareBlocks::kSmallest;
  if (large) block = spare_->Take(bytes, capacity);
  if (block == nullptr) {
    block = std::malloc(capacity);
    if (block == nullptr) return Status::Failure(ENOMEM);
    // Cleared as a kept block is, so that a run goes alike whichever it gets.
    if (large) SpareBlocks::Clear(block, bytes);
  }
  allocations_.emplace(block, capacity);
  return Status::Ok();
}

// A block not in allocations_, such as null or one already freed, is only counted, so the test can
// report it instead of corrupting the heap.
void MemoryPlatform::Free(void* block) {
  const auto found = allocations_.find(block);
  if (found == allocations_.end()) {
    ++badReleases_;
    return;
  }
  const size_t capacity = found->second;
  allocations_.erase(found);
  if (spare_ != nullptr && capacity >= SpareBlocks::kSmallest) {
    spare_->Keep(block, capacity);
  } else {
    std::free(block);
  }
}

Status MemoryPlatform::WriteStandardOutput(const char* text, size_t count) {
  // While outputError_ is set every write to standard output fails and adds nothing. Messages to
  // the error stream still succeed.
  if (outputError_ != 0) return Status::Failure(outputError_);
  output_.append(text, count);
  return Status::Ok();
}

Status MemoryPlatform::WriteMessage(Stream stream, const char* text, size_t count) {
  if (stream == Stream::kOutput) return WriteStandardOutput(text, count);
  errorOutput_.append(text, count);
  return Status::Ok();
}

// A failed close still releases the handle, as on Linux.
Status MemoryPlatform::Close(intptr_t id) {
  const auto found = handles_.find(id);
  if (found == handles_.end()) {
    ++badReleases_;
    return Status::Failure(EBADF);
  }
  // Copied because the entry is erased before the fault is tried, which still needs the path. A
  // second Close of the same id therefore gives EBADF and counts as a bad release.
  const Open open = found->second;
  handles_.erase(found);
  // Only closing a file that was written can lose anything.
  if (open.writable && Injected(Op::kClose, open.path)) {
    return Status::Failure(InjectedError(Op::kClose));
  }
  return Status::Ok();
}

}  // namespace vorlex::testing
