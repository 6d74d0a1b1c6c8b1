// Owners for what the platform hands out, so that every path releases it.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/platform.h"

namespace vorlex {

// A block from the platform heap, freed when the owner goes away. An owner
// whose request failed holds null and frees nothing.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(Platform& platform, size_t bytes)
      : platform_(&platform), data_(platform.HeapAlloc(bytes)) {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  HeapBlock(HeapBlock&& other) noexcept { *this = std::move(other); }
  HeapBlock& operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
      Release();
      platform_ = std::exchange(other.platform_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
  }
  ~HeapBlock() { Release(); }

  explicit operator bool() const { return data_ != nullptr; }
  template <typename T = unsigned char>
  T* get() const {
    return static_cast<T*>(data_);
  }

  void Release() {
    if (data_ != nullptr) platform_->HeapFree(data_);
    data_ = nullptr;
  }

 private:
  Platform* platform_ = nullptr;
  void* data_ = nullptr;
};

// A file handle closed once, by its owner. Holds kNoFile when no file is
// open; a failed open is kept as kFileError so the caller can test it.
class OpenFile {
 public:
  OpenFile() = default;
  OpenFile(Platform& platform, FileHandle handle)
      : platform_(&platform), handle_(handle) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&& other) noexcept { *this = std::move(other); }
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      Close();
      platform_ = std::exchange(other.platform_, nullptr);
      handle_ = std::exchange(other.handle_, kNoFile);
    }
    return *this;
  }
  ~OpenFile() { Close(); }

  bool failed() const { return handle_ == kFileError; }
  bool is_open() const { return handle_ != kNoFile && handle_ != kFileError; }
  FileHandle get() const { return handle_; }

  void Close() {
    if (is_open()) platform_->_lclose(handle_);
    handle_ = kNoFile;
  }

 private:
  Platform* platform_ = nullptr;
  FileHandle handle_ = kNoFile;
};

}  // namespace vorlex
