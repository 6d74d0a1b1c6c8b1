#include "memory_platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vorlex::testing {

uint32_t MemoryPlatform::InjectedError(Call call) {
  switch (call) {
    case Call::kRead: return EIO;
    case Call::kWrite: return ENOSPC;
    case Call::kSeek: return EINVAL;
    case Call::kAlloc: return ENOMEM;
    case Call::kCut: return EFBIG;
    case Call::kAttributes: return ENOENT;
    case Call::kConvert: return E2BIG;
    default: return EACCES;
  }
}

MemoryPlatform::MemoryPlatform() {
  directories_.insert("/");
  SetCodePage("UTF-8");
}

void MemoryPlatform::SetCodePage(const std::string& charsetName) {
  codePage_ = std::make_unique<AnsiCodePage>(charsetName);
  if (!codePage_->ok()) std::abort();
}

MemoryPlatform::~MemoryPlatform() {
  for (void* block : allocations_) std::free(block);
}

std::string MemoryPlatform::Resolve(const std::string& path) const {
  const std::string joined =
      !path.empty() && path[0] == '/' ? path : currentDirectory_ + "/" + path;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= joined.size()) {
    size_t end = joined.find('/', at);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(at, end - at);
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

std::string MemoryPlatform::Parent(const std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

void MemoryPlatform::AddFile(const std::string& path, Bytes bytes) {
  files_[Resolve(path)] = std::move(bytes);
}

void MemoryPlatform::AddDirectory(const std::string& path) {
  directories_.insert(Resolve(path));
}

bool MemoryPlatform::HasFile(const std::string& path) const {
  return files_.count(Resolve(path)) != 0;
}

bool MemoryPlatform::HasDirectory(const std::string& path) const {
  return directories_.count(Resolve(path)) != 0;
}

const Bytes& MemoryPlatform::FileBytes(const std::string& path) const {
  static const Bytes kNone;
  const auto found = files_.find(Resolve(path));
  return found == files_.end() ? kNone : found->second;
}

std::vector<std::string> MemoryPlatform::Files() const {
  std::vector<std::string> paths;
  for (const auto& [path, bytes] : files_) paths.push_back(path);
  return paths;
}

void MemoryPlatform::FailNth(Call call, long nth) {
  failKind_ = call;
  failNth_ = nth;
}

void MemoryPlatform::FailCall(long nth) { failCall_ = nth; }

bool MemoryPlatform::Injected(Call call) {
  ++calls_;
  callLog_.push_back(call);
  const long nth = ++callsOf_[static_cast<int>(call)];
  if (calls_ == failCall_ || (call == failKind_ && nth == failNth_)) {
    lastError_ = InjectedError(call);
    return true;
  }
  return false;
}

MemoryPlatform::Handle* MemoryPlatform::Find(FileHandle file) {
  const auto found = handles_.find(file);
  return found == handles_.end() ? nullptr : &found->second;
}

FileHandle MemoryPlatform::_lopen(const char* path, int /*mode*/) {
  if (Injected(Call::kOpen)) return kFileError;
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) != 0) return Fail(EISDIR, kFileError);
  if (files_.count(resolved) == 0) return Fail(ENOENT, kFileError);
  handles_[nextHandle_] = Handle{resolved, 0};
  return nextHandle_++;
}

FileHandle MemoryPlatform::_lcreat(const char* path, int /*attribute*/) {
  if (Injected(Call::kCreate)) return kFileError;
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) != 0) return Fail(EISDIR, kFileError);
  if (directories_.count(Parent(resolved)) == 0) return Fail(ENOENT, kFileError);
  files_[resolved].clear();
  handles_[nextHandle_] = Handle{resolved, 0};
  return nextHandle_++;
}

uint32_t MemoryPlatform::_lread(FileHandle file, void* buffer, uint32_t count) {
  if (Injected(Call::kRead)) return kTransferError;
  Handle* handle = Find(file);
  if (handle == nullptr) return Fail(EBADF, kTransferError);
  const Bytes& bytes = files_[handle->path];
  const uint64_t available =
      handle->position < bytes.size() ? bytes.size() - handle->position : 0;
  const uint32_t got = available < count ? static_cast<uint32_t>(available) : count;
  if (got != 0) std::memcpy(buffer, bytes.data() + handle->position, got);
  handle->position += got;
  return got;
}

uint32_t MemoryPlatform::_lwrite(FileHandle file, const void* buffer,
                                 uint32_t count) {
  const bool injected = Injected(Call::kWrite);
  Handle* handle = Find(file);
  if (handle == nullptr) return Fail(EBADF, kTransferError);
  const uint32_t put = injected ? count / 2 : count;
  Bytes& bytes = files_[handle->path];
  if (bytes.size() < handle->position + put) bytes.resize(handle->position + put);
  if (put != 0) std::memcpy(bytes.data() + handle->position, buffer, put);
  handle->position += put;
  return put;
}

int64_t MemoryPlatform::_llseek(FileHandle file, int64_t offset, int origin) {
  seeks_.push_back(offset);
  if (Injected(Call::kSeek)) return -1;
  Handle* handle = Find(file);
  if (handle == nullptr) return Fail(EBADF, int64_t{-1});
  const int64_t base = origin == 0 ? 0
                       : origin == 1 ? static_cast<int64_t>(handle->position)
                                     : static_cast<int64_t>(files_[handle->path].size());
  if (base + offset < 0) return Fail(EINVAL, int64_t{-1});
  handle->position = static_cast<uint64_t>(base + offset);
  return base + offset;
}

void MemoryPlatform::_lclose(FileHandle file) {
  if (handles_.erase(file) == 0) ++badReleases_;
}

int64_t MemoryPlatform::GetFileSize(FileHandle file) {
  if (Injected(Call::kSize)) return -1;
  Handle* handle = Find(file);
  if (handle == nullptr) return Fail(EBADF, int64_t{-1});
  return static_cast<int64_t>(files_[handle->path].size());
}

bool MemoryPlatform::SetEndOfFile(FileHandle file) {
  if (Injected(Call::kCut)) return false;
  Handle* handle = Find(file);
  if (handle == nullptr) return Fail(EBADF, false);
  files_[handle->path].resize(handle->position);
  return true;
}

uint32_t MemoryPlatform::GetFileAttributesA(const char* path) {
  if (Injected(Call::kAttributes)) return kInvalidFileAttributes;
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) != 0) return 0x10;
  if (files_.count(resolved) != 0) return 0x80;
  return Fail(ENOENT, kInvalidFileAttributes);
}

bool MemoryPlatform::MoveFileExA(const char* from, const char* to) {
  if (Injected(Call::kReplace)) return false;
  const auto source = files_.find(Resolve(from));
  if (source == files_.end()) return Fail(ENOENT, false);
  Bytes bytes = std::move(source->second);
  files_.erase(source);
  files_[Resolve(to)] = std::move(bytes);
  return true;
}

bool MemoryPlatform::DeleteFileA(const char* path) {
  if (Injected(Call::kDelete)) return false;
  return files_.erase(Resolve(path)) != 0 || Fail(ENOENT, false);
}

bool MemoryPlatform::CreateDirectoryA(const char* path) {
  if (Injected(Call::kCreateDirectory)) return false;
  if (*path == '\0') return Fail(ENOENT, false);
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) != 0 || files_.count(resolved) != 0) {
    return Fail(EEXIST, false);
  }
  if (directories_.count(Parent(resolved)) == 0) return Fail(ENOENT, false);
  directories_.insert(resolved);
  return true;
}

bool MemoryPlatform::SetCurrentDirectoryA(const char* path) {
  if (Injected(Call::kEnterDirectory)) return false;
  const std::string resolved = Resolve(path);
  if (directories_.count(resolved) == 0) return Fail(ENOENT, false);
  currentDirectory_ = resolved;
  return true;
}

int MemoryPlatform::WideCharToMultiByte(uint32_t, uint32_t, const void* utf16le,
                                        int unitCount, char* out, int capacity) {
  if (Injected(Call::kConvert)) return 0;
  const int written = codePage_->Convert(utf16le, unitCount, out, capacity);
  return written != 0 ? written : Fail(E2BIG, 0);
}

void* MemoryPlatform::HeapAlloc(size_t bytes) {
  largestAllocation_ = std::max(largestAllocation_, bytes);
  if (Injected(Call::kAlloc)) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) return Fail<void*>(ENOMEM, nullptr);
  allocations_.insert(block);
  return block;
}

void MemoryPlatform::HeapFree(void* block) {
  if (allocations_.erase(block) == 0) {
    ++badReleases_;
    return;
  }
  std::free(block);
}

void MemoryPlatform::WriteStandardOutput(const char* text, uint32_t count) {
  output_.append(text, count);
}

}  // namespace vorlex::testing
