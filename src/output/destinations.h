// The destinations that hand bytes on unchanged.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "output/destination.h"
#include "platform/platform.h"

namespace vorlex {

// What a file's failures are reported as, each output's own: one when it
// cannot be created, one when it cannot be written or closed.
struct FileFailures {
  Failure create;
  Failure write;
};

// A new file called name in directory (one already there is replaced, never
// written into), closed by Finish or when the destination goes away. With
// kTemporary the file is one to Place under its final name once whole:
// unnamed until then where the system can, so that nothing of it stays
// however the process ends, else under a name that no file there has yet,
// starting with name. Each write begins and ends at a multiple of the
// platform's WriteAlignment in the file: the bytes past the last one are
// held back, to go first in the next write, or in Finish or Fail.
class FileDestination final : public Destination {
 public:
  enum class Naming { kExact, kTemporary };
  FileDestination(Platform& platform, const Directory& directory, std::string name,
                  const FileFailures& failures, Naming naming = Naming::kExact)
      : alignment_(std::clamp<size_t>(platform.WriteAlignment(), 1, kMostAlignment)),
        platform_(platform),
        directory_(directory),
        name_(std::move(name)),
        failures_(failures),
        naming_(naming) {}
  // The most bytes held back: a larger alignment is taken as this.
  static constexpr size_t kMostAlignment = size_t{64} << 10;

  StageResult Open() override;
  StageResult Write(const unsigned char* data, size_t size) override;
  // Writes what is held back and closes the file; a failure the system
  // reports only then is a write's. An unnamed file stays open for Place,
  // which closes it.
  StageResult Finish() override;
  void Discard() override;
  // Writes what is held back, so that the file holds every byte given.
  StageResult Fail(const StageResult& failure) override;
  // After Finish, for kTemporary: the file takes the place of the one called
  // name in directory; replace is the failure when it cannot.
  StageResult Place(const std::string& name, Failure replace);
  // The file's name, once it is open.
  const std::string& name() const { return name_; }
  // Whether the file is there: made by Open and not removed by Discard.
  bool created() const { return created_; }
  // The bytes in the file so far: those held back are not, until they are
  // written.
  uint64_t written() const { return given_ - heldSize_; }

 private:
  StageResult WriteHeld();

  size_t alignment_;
  Platform& platform_;
  const Directory& directory_;
  std::string name_;
  FileFailures failures_;
  Naming naming_;
  File file_;
  uint64_t given_ = 0;  // to Write
  // The bytes given past the last multiple of alignment_, which they
  // follow: the object is made on the heap.
  std::array<unsigned char, kMostAlignment> held_;
  size_t heldSize_ = 0;
  bool created_ = false;
  bool unnamed_ = false;
};

// Standard output, for one output piped to the next program.
class StandardOutputDestination final : public Destination {
 public:
  StandardOutputDestination(Platform& platform, Failure writeFailure)
      : platform_(platform), writeFailure_(writeFailure) {}
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override;
  StageResult Finish() override { return StageResult::Success(); }

 private:
  Platform& platform_;
  Failure writeFailure_;
};

// Keeps the output in memory, for a look at a small one.
class MemoryDestination final : public Destination {
 public:
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char* data, size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return StageResult::Success();
  }
  StageResult Finish() override { return StageResult::Success(); }

  std::string bytes;
};

// Takes everything and keeps nothing: a check that the output can be made.
class DiscardDestination final : public Destination {
 public:
  StageResult Open() override { return StageResult::Success(); }
  StageResult Write(const unsigned char*, size_t) override { return StageResult::Success(); }
  StageResult Finish() override { return StageResult::Success(); }
};

}  // namespace vorlex
