// One package as every mode opens it: the file, its header, its block
// directory and where each data part lies in the unpacked stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "failure/stage_result.h"
#include "package/block_directory.h"
#include "package/package_file.h"
#include "package/package_header.h"
#include "platform/platform.h"

namespace vorlex {

// Where a data part lies in the unpacked stream.
struct PartRange {
  uint64_t start = 0;
  uint32_t size = 0;
  uint64_t end() const { return start + size; }
};

using PartRanges = std::array<PartRange, kPartCount>;

// Part k starts where parts 0 to k-1 end.
inline PartRanges RangesOfParts(const PackageHeader& header) {
  PartRanges ranges;
  uint64_t start = 0;
  for (uint32_t k = 0; k < kPartCount; ++k) {
    ranges[k] = {start, header.partSize[k]};
    start = ranges[k].end();
  }
  return ranges;
}

// The steps are separate so that a caller can make its outputs between the
// header and the directory, in the order its failures are to show.
class OpenedPackage {
 public:
  explicit OpenedPackage(Platform& platform) : platform_(platform) {}
  OpenedPackage(const OpenedPackage&) = delete;
  OpenedPackage& operator=(const OpenedPackage&) = delete;

  // Opens the package source names and reads its header.
  StageResult Open(const PackageSource& source) {
    if (StageResult r = OpenPackage(platform_, source, file_); !r.ok()) return r;
    if (StageResult r = ReadPackageHeader(platform_, file_, header_); !r.ok()) return r;
    parts_ = RangesOfParts(header_);
    return StageResult::Success();
  }

  // After Open: reads the block directory, once.
  StageResult ReadDirectory() {
    if (directoryRead_) return StageResult::Success();
    StageResult result = ReadBlockDirectory(platform_, file_, header_, directory_);
    directoryRead_ = result.ok();
    return result;
  }

  // Takes file, opened elsewhere, as the package and reads its header.
  StageResult Adopt(File file, uint64_t size) {
    file_.file = std::move(file);
    return Adopted(size);
  }

  // Takes reader, size bytes long, as the package and reads its header.
  StageResult Adopt(PackageReader reader, uint64_t size) {
    file_.reader = std::move(reader);
    return Adopted(size);
  }

  const PackageFile& file() const { return file_; }
  const PackageHeader& header() const { return header_; }
  const BlockDirectory& directory() const { return directory_; }
  const PartRanges& parts() const { return parts_; }

 private:
  StageResult Adopted(uint64_t size) {
    file_.size = size;
    if (StageResult r = ReadPackageHeader(platform_, file_, header_); !r.ok()) return r;
    parts_ = RangesOfParts(header_);
    return StageResult::Success();
  }

  Platform& platform_;
  // Released in reverse: the package is closed before the directory's tables
  // are freed.
  BlockDirectory directory_;
  PackageHeader header_;
  PartRanges parts_;
  PackageFile file_;
  bool directoryRead_ = false;
};

}  // namespace vorlex
