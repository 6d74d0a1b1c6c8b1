// A file made beside another one of its directory, which takes that one's
// place once it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "output/destinations.h"
#include "platform/platform.h"

namespace vorlex {

// The start of a temporary file's name; short, so that it fits beside any
// output name the system accepts.
inline constexpr char kTemporaryPrefix[] = "vorlex-";

// A destination whose bytes go to a temporary file in directory: unnamed
// where the system can, else under a name no other file there has, starting
// with kTemporaryPrefix. Complete puts it in the place of the file called
// target; until then, and when that fails, the temporary file is removed
// when the destination goes away (an unnamed one is let go).
class ReplacementFile final : public Destination {
 public:
  // failures for making and writing the file; replace when it cannot take
  // target's place.
  ReplacementFile(Platform& platform, const Directory& directory, std::string target,
                  const FileFailures& failures, Failure replace);
  ~ReplacementFile() override;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  StageResult Open() override { return file_.Open(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    return file_.Write(data, size);
  }
  StageResult Finish() override { return file_.Finish(); }
  void Discard() override { file_.Discard(); }
  // After Finish: the file takes target's place.
  StageResult Complete();
  // Whether Complete put the file in target's place, and its size.
  bool replaced() const { return replaced_; }
  uint64_t size() const { return file_.written(); }

 private:
  std::string target_;
  Failure replace_;
  FileDestination file_;
  bool replaced_ = false;
};

}  // namespace vorlex
