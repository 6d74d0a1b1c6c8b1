// The open package as the stages read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "failure/stage_result.h"
#include "package/standard_input.h"
#include "platform/platform.h"

namespace vorlex {

inline constexpr uint64_t kUnknownSize = UINT64_MAX;

// Reads a package that is not a file, as Platform::ReadAt reads one: up to
// count bytes from offset on, got less than count only at the end. Called
// from the inflate pool's threads at once: it must be safe to.
using PackageReader =
    std::function<Status(uint64_t offset, void* buffer, size_t count, size_t& got)>;

struct PackageFile {
  File file;
  // When set, the package is read through it instead of file: bytes in
  // memory, or any source that reads by offset.
  PackageReader reader;
  // Regions that cannot lie within this many bytes are refused before any
  // memory is requested for them; kUnknownSize when the system cannot tell.
  uint64_t size = kUnknownSize;

  // Whether length bytes from offset on lie within the file.
  bool Holds(uint64_t offset, uint64_t length) const {
    return size == kUnknownSize || (offset <= size && length <= size - offset);
  }
};

// Every read of the package: one call a block, whichever it is read from.
inline Status ReadPackageAt(Platform& platform, const PackageFile& package, uint64_t offset,
                            void* buffer, size_t count, size_t& got) {
  if (package.reader) return package.reader(offset, buffer, count, got);
  return platform.ReadAt(package.file, offset, buffer, count, got);
}

// Where a package is read from: the file at a path, exactly as given, or
// standard input. Which operand stands for standard input is the command
// line's to say.
struct PackageSource {
  // Implicit: a path is a source, and is passed as one wherever a package
  // cannot come from standard input.
  PackageSource() = default;  // no path: for a package already open
  PackageSource(std::string path) : path(std::move(path)) {}
  PackageSource(const char* path) : path(path) {}
  static PackageSource StandardInput() {
    PackageSource source("");
    source.standardInput = true;
    return source;
  }

  std::string path;  // empty for standard input
  bool standardInput = false;
};

// Opens the package source names and asks for its size. A pipe or device
// named by its path is refused (kPackageNotSeekable) rather than failing
// with the system's words ("Illegal seek"), which do not say what to do.
inline StageResult OpenPackage(Platform& platform, const PackageSource& source,
                               PackageFile& package) {
  if (source.standardInput) {
    if (StageResult r = OpenStandardInputFile(platform, package.file); !r.ok()) return r;
  } else if (const Status opened = platform.OpenForRead(source.path, package.file);
             !opened.ok()) {
    if (opened.code() == NotSeekableError()) return StageResult::Failed(Failure::kPackageNotSeekable);
    return StageResult::Failed(Failure::kOpenPackage, opened.code());
  }
  uint64_t size = 0;
  package.size = platform.Size(package.file, size).ok() ? size : kUnknownSize;
  return StageResult::Success();
}

}  // namespace vorlex
