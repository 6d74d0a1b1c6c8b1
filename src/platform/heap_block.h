// A buffer from the platform's memory, freed when its owner goes away.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/platform.h"

namespace vorlex {

// An owner whose request failed holds null, frees nothing and keeps the
// failure's status for the report.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(Platform& platform, size_t bytes)
      : platform_(&platform), status_(platform.Allocate(bytes, data_)) {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  HeapBlock(HeapBlock&& other) noexcept { *this = std::move(other); }
  HeapBlock& operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
      Release();
      platform_ = std::exchange(other.platform_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
      status_ = other.status_;
    }
    return *this;
  }
  ~HeapBlock() { Release(); }

  explicit operator bool() const { return data_ != nullptr; }
  const Status& status() const { return status_; }
  template <typename T = unsigned char>
  T* get() const {
    return static_cast<T*>(data_);
  }

  void Release() {
    if (data_ != nullptr) platform_->Free(data_);
    data_ = nullptr;
  }

 private:
  Platform* platform_ = nullptr;
  void* data_ = nullptr;
  Status status_;
};

}  // namespace vorlex
