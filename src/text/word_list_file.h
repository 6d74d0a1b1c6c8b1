// Part 3's file, written as extracted while its word records are converted
// into a file beside it that takes its place once everything succeeded.
#pragma once

#include <string>

#include "console/stage_result.h"
#include "package/destinations.h"
#include "platform/platform.h"
#include "text/word_list_converter.h"

namespace vorlex {

inline constexpr char kDat3WriteMessage[] = "\nERROR: Cannot write dat3 file!\n";
inline constexpr char kDat3CreateMessage[] = "\nERROR: Cannot create dat3 file!\n";
inline constexpr char kDat3ReplaceMessage[] = "\nERROR: Cannot replace dat3 file!\n";

// A destination for part 3: its bytes go to partPath as they are and, through
// the word-list converter, as texts to temporaryPath. A failure of the file at
// partPath is the part's own and ends it at once; a failure of the conversion
// is held until Complete, so the part is always written whole and a failing
// part is reported before a failing conversion.
class WordListFiles final : public Destination {
 public:
  WordListFiles(Platform& platform, std::string partPath, std::string temporaryPath,
                const FileMessages& partMessages);
  // Removes the texts' file unless it took the part's place.
  ~WordListFiles() override;
  WordListFiles(const WordListFiles&) = delete;
  WordListFiles& operator=(const WordListFiles&) = delete;

  StageResult Open() override;
  StageResult Write(const unsigned char* data, size_t size) override;
  // Completes the file at partPath.
  StageResult Finish() override;
  // After the part: the conversion's first failure, else the texts replace
  // the part's file (which then holds the texts back to back).
  StageResult Complete();

 private:
  Platform& platform_;
  std::string partPath_;
  std::string temporaryPath_;
  FileDestination part_;
  FileDestination texts_;
  WordListConverter converter_;
  StageResult conversion_;  // the first failure of the conversion
  bool replaced_ = false;
};

}  // namespace vorlex
