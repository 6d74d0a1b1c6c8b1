// A platform whose files live in memory and whose calls can be made to fail.
//
// It counts every call that can fail, open handles and live allocations, so
// that a test can fail any chosen call and then check that nothing leaked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ansi_code_page.h"
#include "platform/platform.h"

namespace vorlex::testing {

using Bytes = std::vector<unsigned char>;

class MemoryPlatform : public Platform {
 public:
  // The calls that can fail, and how each fails when told to:
  // kOpen, kCreate: kFileError; kRead: kTransferError; kWrite: half the count
  // (a full disk); kSeek: -1; kCut, kCreateDirectory, kEnterDirectory: false;
  // kAttributes: kInvalidFileAttributes; kAlloc: null; kConvert: 0;
  // kReplace, kDelete: false; kSize: -1.
  enum class Call {
    kOpen, kCreate, kRead, kWrite, kSeek, kCut,
    kAttributes, kCreateDirectory, kEnterDirectory, kAlloc,
    kConvert, kReplace, kDelete, kSize,
    kCount
  };
  // The error code an injected failure of each call leaves behind.
  static uint32_t InjectedError(Call call);

  MemoryPlatform();
  ~MemoryPlatform() override;

  // The file system. Paths are resolved against the current directory, which
  // starts at the root "/".
  void AddFile(const std::string& path, Bytes bytes);
  void AddDirectory(const std::string& path);
  bool HasFile(const std::string& path) const;
  bool HasDirectory(const std::string& path) const;
  const Bytes& FileBytes(const std::string& path) const;  // empty if none
  std::vector<std::string> Files() const;  // resolved paths, sorted

  // The active code page, by ICU charset name; UTF-8 unless chosen.
  void SetCodePage(const std::string& charsetName);

  // Fault injection: the nth call (from 1) of one kind, or the nth failable
  // call of any kind.
  void FailNth(Call call, long nth);
  void FailCall(long nth);
  long CallCount() const { return calls_; }
  // The kind of every failable call so far, in order.
  const std::vector<Call>& CallLog() const { return callLog_; }
  long CallCount(Call call) const { return callsOf_[static_cast<int>(call)]; }

  const std::string& Output() const { return output_; }
  // Every position a seek was asked for, in order.
  const std::vector<int64_t>& Seeks() const { return seeks_; }
  int OpenHandles() const { return static_cast<int>(handles_.size()); }
  size_t LiveAllocations() const { return allocations_.size(); }
  size_t LargestAllocation() const { return largestAllocation_; }
  int BadReleases() const { return badReleases_; }

  FileHandle _lopen(const char* path, int mode) override;
  FileHandle _lcreat(const char* path, int attribute) override;
  uint32_t _lread(FileHandle file, void* buffer, uint32_t count) override;
  uint32_t _lwrite(FileHandle file, const void* buffer, uint32_t count) override;
  int64_t _llseek(FileHandle file, int64_t offset, int origin) override;
  void _lclose(FileHandle file) override;
  int64_t GetFileSize(FileHandle file) override;
  bool SetEndOfFile(FileHandle file) override;
  uint32_t GetFileAttributesA(const char* path) override;
  bool MoveFileExA(const char* from, const char* to) override;
  bool DeleteFileA(const char* path) override;
  bool CreateDirectoryA(const char* path) override;
  bool SetCurrentDirectoryA(const char* path) override;
  int WideCharToMultiByte(uint32_t codePage, uint32_t flags, const void* utf16le,
                          int unitCount, char* out, int capacity) override;
  uint32_t GetAnsiMaxCharSize() override { return codePage_->MaxBytesPerUnit(); }
  void* HeapAlloc(size_t bytes) override;
  void HeapFree(void* block) override;
  void WriteStandardOutput(const char* text, uint32_t count) override;
  uint32_t GetProcessorCount() override { return processors_; }
  uint32_t GetLastError() override { return lastError_; }
  // Two by default, so that runs inflate on a worker thread too.
  void SetProcessorCount(uint32_t count) { processors_ = count; }

 private:
  struct Handle {
    std::string path;
    uint64_t position = 0;
  };

  std::string Resolve(const std::string& path) const;
  static std::string Parent(const std::string& resolved);
  // Counts the call; true when it is the one to fail, with its error code set.
  bool Injected(Call call);
  template <typename T>
  T Fail(uint32_t error, T result) {
    lastError_ = error;
    return result;
  }
  Handle* Find(FileHandle file);

  std::map<std::string, Bytes> files_;
  std::set<std::string> directories_;
  std::string currentDirectory_ = "/";
  std::map<FileHandle, Handle> handles_;
  FileHandle nextHandle_ = 3;
  std::set<void*> allocations_;
  int badReleases_ = 0;
  std::string output_;
  std::vector<int64_t> seeks_;
  std::unique_ptr<AnsiCodePage> codePage_;
  uint32_t lastError_ = 0;
  uint32_t processors_ = 2;

  long calls_ = 0;
  std::vector<Call> callLog_;
  size_t largestAllocation_ = 0;
  long callsOf_[static_cast<int>(Call::kCount)] = {};
  long failCall_ = 0;
  Call failKind_ = Call::kCount;
  long failNth_ = 0;
};

}  // namespace vorlex::testing
