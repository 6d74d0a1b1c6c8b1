// The open package as the stages read it.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorlex {

inline constexpr uint64_t kUnknownSize = UINT64_MAX;

struct PackageFile {
  FileHandle handle = kNoFile;
  // Regions that cannot lie within this many bytes are refused before any
  // memory is requested for them; kUnknownSize when the system cannot tell.
  uint64_t size = kUnknownSize;

  // Whether length bytes from offset on lie within the file.
  bool Holds(uint64_t offset, uint64_t length) const {
    return offset + length <= size || size == kUnknownSize;
  }
};

// The package open as handle, with its size asked of the platform.
inline PackageFile MeasurePackage(Platform& platform, FileHandle handle) {
  const int64_t size = platform.GetFileSize(handle);
  return {handle, size < 0 ? kUnknownSize : static_cast<uint64_t>(size)};
}

}  // namespace vorlex
