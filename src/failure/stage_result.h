// What a stage hands back to the run: what went wrong, as data. How a
// failure is worded and printed is the console's alone to decide.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vorlex {

// Each way a run can fail; every one has its row, with its name and words,
// in failure/failure_table.
enum class Failure {
  kNone,  // success
  // The package.
  kOpenPackage,
  kReadHead,
  kUnknownFormat,
  kInvalidBlockSize,
  kReadDirectory,
  kTruncatedPackage,
  kPackageNotSeekable,  // a pipe or device named as the package
  // A package from standard input, spooled to a temporary file.
  kReadStandardInput,
  kCreateSpoolFile,
  kWriteSpoolFile,
  // A package a library's caller hands over as bytes.
  kReadPackageSource,
  // Where the outputs go.
  kNameTooLong,
  kDirectoryExists,
  kNotADirectory,
  kCreateDirectory,
  kOutputIsPackage,
  kDirectoryInUse,        // another run holds it
  kLockDirectory,         // holding it failed otherwise
  kDirectoryWrittenThisRun,  // an earlier package of the same run wrote there
  kWriteStandardOutput,
  // The XML description.
  kReadXml,
  kConvertXml,
  kXmlCharactersLost,  // a character the output's set lacks, with --strict
  kNameCharactersLost,  // the same in the dictionary's name, listed
  kCreateXmlFile,
  kWriteXmlFile,
  // The data parts.
  kPartOutsideData,
  kUnplacedBlock,
  kReadBlock,
  kDecompressBlock,
  kCreateDataFile,
  kWriteBlockFile,
  // The word list's texts.
  kWordBlockTooLong,
  kReadWordList,
  kConvertWordList,
  kWordCharactersLost,  // a character the output's set lacks, with --strict
  kCreateWordListFile,
  kWriteWordListFile,
  kReplaceWordListFile,
  // Any stage.
  kNotEnoughMemory,
  kInterrupted,
  // The library's refusals of what its caller asks for.
  kUnknownCharset,
  kCharsetNotAscii,
  kNoSuchPart,
  // A library caller's check asked the call to stop.
  kCancelled,
};

// Where the block a failure was met at lies, for a block that cannot be had
// (read, decompressed or located in the package).
struct BlockPlace {
  uint32_t block = 0;       // counted from 0, as the directory lists them
  uint32_t blockCount = 0;  // the package's; 0 when no block is named
  uint32_t part = 0;        // the data part whose bytes were being read
  // The block's bytes in the unpacked stream, the last one included.
  uint64_t firstByte = 0;
  uint64_t lastByte = 0;
  // Whether the failure was met while the data parts' blocks were read,
  // block named or not: a directory read or memory failure there is one of
  // that stage's.
  bool inBlockStream = false;
  bool known() const { return blockCount != 0; }
};

struct [[nodiscard]] StageResult {
  Failure failure = Failure::kNone;
  uint32_t numbers[2] = {};  // the offsets, sizes or positions it reports
  SystemError code = 0;      // 0 when no system call failed
  // For a block that cannot be had, once the stream knows it; for any
  // failure met in the block stream, that it was met there.
  BlockPlace place;
  // The output file or directory it is about, for the kinds that concern
  // one (ConcernsPath), once the outputs know it; empty otherwise.
  std::string path;
  // No failure, but a destination has all it needs: what feeds it stops
  // early, and the run ends as if the bytes had all gone.
  bool enough = false;

  static StageResult Success() { return {}; }
  static StageResult Failed(Failure failure, SystemError code = 0, uint32_t first = 0,
                            uint32_t second = 0) {
    return {failure, {first, second}, code, {}, {}, false};
  }
  static StageResult Enough() {
    StageResult result;
    result.enough = true;
    return result;
  }
  bool ok() const { return failure == Failure::kNone; }
  // Whether what is fed may go on: no failure and no destination that has
  // all it needs.
  bool goesOn() const { return ok() && !enough; }
};

}  // namespace vorlex
