// The run over several packages that -d, -l and -t share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vorlex {

// Standard output as one package's turn writes to it; the first failure is
// kept for the loop to report.
class PackageLines {
 public:
  explicit PackageLines(Platform& platform) : platform_(platform) {}
  // A message, which may hold names (Platform::WriteMessage).
  void Message(const std::string& text);
  // Bytes as they are: text in the converted character set.
  void Bytes(const std::string& text);
  const Status& status() const { return status_; }

 private:
  Platform& platform_;
  Status status_ = Status::Ok();
};

// One package's turn: does the work, writes its lines and reports its own
// failure; false when the package failed.
using PackageTurn = std::function<bool(const std::string& package, PackageLines& lines)>;

// Each package in turn; a failed one does not stop the others. A signal
// stops the run before the next package is touched, and output that cannot
// be written stops it after the package that wrote it. Returns the exit
// status: 0, 1 when anything failed, 128 plus the signal.
int ForEachPackage(Platform& platform, const std::vector<std::string>& packages,
                   const PackageTurn& turn);

}  // namespace vorlex
