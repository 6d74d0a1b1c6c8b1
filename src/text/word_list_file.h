// The word list's records converted into a file beside the list's own, which
// takes the part's place once everything succeeded.
#pragma once

#include <string>

#include "failure/stage_result.h"
#include "output/destinations.h"
#include "platform/platform.h"
#include "text/word_list_converter.h"

namespace vorlex {

// The start of the temporary file's name; short, so that it fits beside any
// output name the system accepts.
inline constexpr char kTemporaryPrefix[] = "vorlex-";

// A destination for the word list whose texts go to a temporary file in
// directory: unnamed where the system can, else under a name no other file
// has. Only the texts are written: when they
// cannot be had, the run extracts the part again as it is, so the part's file
// is whole and a failure of the part itself is the one reported.
class WordListFiles final : public Destination {
 public:
  // The texts go through converter; losses as WordListConverter's form
  // takes it.
  WordListFiles(Platform& platform, TextConverter& converter, const Directory& directory,
                std::string partName, TextLosses* losses = nullptr);
  // Removes the texts' file, or lets the unnamed one go, unless it took the
  // part's place.
  ~WordListFiles() override;
  WordListFiles(const WordListFiles&) = delete;
  WordListFiles& operator=(const WordListFiles&) = delete;

  StageResult Open() override { return converter_.Open(); }
  // Past the list's end the part's bytes are still read, so that a failure
  // of the part itself shows.
  StageResult Write(const unsigned char* data, size_t size) override {
    return converter_.Write(data, size);
  }
  StageResult Finish() override { return converter_.Finish(); }
  StageResult Fail(const StageResult& failure) override { return converter_.Fail(failure); }
  // After the last part: the texts replace the part's file.
  StageResult Complete();
  // Whether Complete put the texts in the part's place, and their size.
  bool replaced() const { return replaced_; }
  uint64_t size() const { return texts_.written(); }

 private:
  std::string partName_;
  FileDestination texts_;
  WordListConverter converter_;
  bool replaced_ = false;
};

}  // namespace vorlex
