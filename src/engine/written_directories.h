// The output directories one run has written into, so that a later package
// of the run is never written over an earlier one's outputs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vorlex {

// Known by identity, not by name: "dd/a", "dd/./a" and a link to it are one.
class WrittenDirectories {
 public:
  // The package whose outputs went into the directory identity names; null
  // when none of this run's did.
  const std::string* Find(const FileIdentity& identity) const {
    for (const auto& [written, package] : written_) {
      if (written == identity) return &package;
    }
    return nullptr;
  }
  void Note(const FileIdentity& identity, const std::string& package) {
    written_.emplace_back(identity, package);
  }

 private:
  // A run names its packages one by one: few enough to look through.
  std::vector<std::pair<FileIdentity, std::string>> written_;
};

}  // namespace vorlex
