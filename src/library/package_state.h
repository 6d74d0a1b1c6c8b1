// What a Package holds: the open package and the platform that opened it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "failure/stage_result.h"
#include "library/error_value.h"
#include "package/opened_package.h"
#include "platform/platform.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// Opened once, header and directory read; every call after that only reads
// it. The system's one platform keeps no state of a call's own, and each
// call converts with a converter of its own, so that calls may run side by
// side.
struct Package::State {
  State() : platform(SystemPlatform()), package(platform) {}

  // After the header was read (opened): reads the directory, as every mode
  // reads it.
  Error Opened(StageResult opened) {
    if (opened.ok()) opened = package.ReadDirectory();
    return ErrorOf(platform, opened);
  }

  Platform& platform;
  OpenedPackage package;
  std::string name;  // the path, or the name given with the bytes
  // SetThreads's count, read as each call starts.
  std::atomic<uint32_t> threads{0};
};

}  // namespace vorlex
