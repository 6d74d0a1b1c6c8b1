// A destination that keeps what it is given, in memory.
#pragma once

#include "output/destination.h"
#include "package_writer.h"

namespace vorlex::testing {

// Appends each written chunk to one in-memory buffer and reports success from every call, so a
// test can compare the whole output afterwards. Flags record that Open and Finish were called;
// neither call clears the bytes.
class CollectingDestination final : public Destination {
 public:
  StageResult Open() override {
    opened = true;
    return StageResult::Success();
  }
  StageResult Write(const unsigned char* data, size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return StageResult::Success();
  }
  StageResult Finish() override {
    finished = true;
    return StageResult::Success();
  }
  std::string text() const { return AsString(bytes); }

  Bytes bytes;
  bool opened = false;
  bool finished = false;
};

}  // namespace vorlex::testing
