#include "console/messages.h"

namespace vorlex {
namespace {

struct Message {
  const char* text;
  ErrorLine line;
};

// Refusals (ErrorLine::kNone) show no code: no system call is behind them.
Message MessageOf(Failure failure) {
  switch (failure) {
    case Failure::kNone: return {nullptr, ErrorLine::kNone};
    case Failure::kEnoughRead: return {"\nERROR: Stopped early!\n", ErrorLine::kNone};
    case Failure::kOpenPackage:
      return {"\nERROR: Cannot open source file!\n", ErrorLine::kCode};
    case Failure::kReadHead:
      return {"\nERROR: Cannot read head data from source file!\n", ErrorLine::kCode};
    case Failure::kUnknownFormat:
      return {"\nERROR: Unknown format source file!\n", ErrorLine::kNone};
    case Failure::kInvalidBlockSize:
      return {"\nERROR: Invalid block size in source file!\n", ErrorLine::kCode};
    case Failure::kReadDirectory:
      return {"\nERROR: Cannot read directory data from source file!\n", ErrorLine::kCode};
    case Failure::kTruncatedPackage:
      return {"\nERROR: Package data runs past the end of the source file!\n", ErrorLine::kNone};
    // Only the options form reads standard input or shows this refusal.
    case Failure::kPackageNotSeekable:
      return {"\nERROR: Not a regular file; use '-' to read a package from a pipe\n",
              ErrorLine::kNone};
    case Failure::kReadStandardInput:
      return {"\nERROR: Cannot read standard input!\n", ErrorLine::kCode};
    case Failure::kCreateSpoolFile:
      return {"\nERROR: Cannot create temporary file for standard input!\n", ErrorLine::kCode};
    case Failure::kWriteSpoolFile:
      return {"\nERROR: Cannot write temporary file for standard input!\n", ErrorLine::kCode};
    // Only the library reads a package from its caller.
    case Failure::kReadPackageSource:
      return {"\nERROR: Cannot read the package from its source!\n", ErrorLine::kNone};
    case Failure::kNameTooLong:
      return {"\nERROR: Output name is too long!\n", ErrorLine::kNone};
    case Failure::kDirectoryExists:
      return {"\nERROR: Directory already exists!\n", ErrorLine::kNone};
    case Failure::kNotADirectory:
      return {"\nERROR: Output path is not a directory!\n", ErrorLine::kNone};
    case Failure::kCreateDirectory:
      return {"\nERROR: Cannot create directory!\n", ErrorLine::kCode};
    case Failure::kOutputIsPackage:
      return {"\nERROR: Output would replace the source file!\n", ErrorLine::kNone};
    case Failure::kDirectoryInUse:
      return {"\nERROR: Directory is in use by another run!\n", ErrorLine::kNone};
    case Failure::kLockDirectory:
      return {"\nERROR: Cannot lock directory!\n", ErrorLine::kCode};
    // Only a run over several packages (-d) meets this one.
    case Failure::kDirectoryWrittenThisRun:
      return {"\nERROR: Directory already holds another package's output from this run!\n",
              ErrorLine::kNone};
    case Failure::kWriteStandardOutput:
      return {"\nERROR: Cannot write to standard output!\n", ErrorLine::kCode};
    case Failure::kReadXml:
      return {"\nERROR: Cannot read xml data from source file!\n", ErrorLine::kCode};
    case Failure::kConvertXml:
      return {"\nERROR: Cannot convert xml data!\n", ErrorLine::kCode};
    // Only the options form, with --strict, refuses to lose characters.
    case Failure::kXmlCharactersLost:
      return {"\nERROR: Xml data has characters the output's character set lacks!\n",
              ErrorLine::kNone};
    case Failure::kNameCharactersLost:
      return {"\nERROR: Dictionary name has characters the output's character set lacks!\n",
              ErrorLine::kNone};
    case Failure::kCreateXmlFile:
      return {"\nERROR: Cannot create xml file!\n", ErrorLine::kCode};
    case Failure::kWriteXmlFile:
      return {"\nERROR: Cannot write xml file!\n", ErrorLine::kCode};
    case Failure::kPartOutsideData:
      return {"\nERROR: Data part lies outside unpacked data! [o=%X,s=%X]\n",
              ErrorLine::kBlankThenCode};
    case Failure::kUnplacedBlock:
      return {"\nERROR: Block data cannot be located in source file! [i=%X]\n",
              ErrorLine::kBlankThenCode};
    case Failure::kReadBlock:
      return {"\nERROR: Cannot read block data from source file! [p=%X,s=%X]\n",
              ErrorLine::kBlankThenCode};
    case Failure::kDecompressBlock:
      return {"\nERROR: Cannot decompress block data! [p=%X,s=%X]\n",
              ErrorLine::kBlankThenCode};
    case Failure::kCreateDataFile:
      return {"\nERROR: Cannot create data file!\n", ErrorLine::kBlankThenCode};
    case Failure::kWriteBlockFile:
      return {"\nERROR: Cannot write block file!\n", ErrorLine::kBlankThenCode};
    // The word list's texts are not the data parts: their own form.
    case Failure::kWordBlockTooLong:
      return {"\nERROR: Too long word block! [l0=%d,l1=%d]\n", ErrorLine::kCode};
    case Failure::kReadWordList:
      return {"\nERROR: Cannot read dat3 file! [p0=%d,p1=%d]\n", ErrorLine::kCode};
    case Failure::kConvertWordList:
      return {"\nERROR: Cannot convert dat3 data! [p0=%d,p1=%d]\n", ErrorLine::kCode};
    case Failure::kWordCharactersLost:
      return {"\nERROR: Word has characters the output's character set lacks! [p0=%d,p1=%d]\n",
              ErrorLine::kNone};
    case Failure::kCreateWordListFile:
      return {"\nERROR: Cannot create dat3 file!\n", ErrorLine::kCode};
    case Failure::kWriteWordListFile:
      return {"\nERROR: Cannot write dat3 file!\n", ErrorLine::kCode};
    case Failure::kReplaceWordListFile:
      return {"\nERROR: Cannot replace dat3 file!\n", ErrorLine::kCode};
    case Failure::kNotEnoughMemory:
      return {"\nERROR: Not enough memory!\n", ErrorLine::kCode};
    // Where a signal stopped the run.
    case Failure::kInterrupted:
      return {"\nERROR: Interrupted!\n", ErrorLine::kNone};
  }
  return {nullptr, ErrorLine::kNone};  // not a Failure
}

}  // namespace

const char* MessageText(Failure failure) { return MessageOf(failure).text; }

const char* OptionFormText(const StageResult& result) {
  switch (result.failure) {
    // Too short to hold a header, or no magic: most likely not a package at
    // all, such as the output directory's name given as a second package.
    case Failure::kReadHead: return result.code == 0 ? "Not a dictionary package" : nullptr;
    case Failure::kUnknownFormat: return "Not a dictionary package";
    // "-d DIR" for a user who named the directory to extract into, as
    // unzip -d and tar -C take it, rather than the output directory itself.
    case Failure::kDirectoryExists:
      return "Directory already exists (-f extracts into it; -d DIR into a new directory "
             "inside DIR)";
    default: return nullptr;
  }
}

const char* BlockDamageText(Failure failure) {
  switch (failure) {
    case Failure::kUnplacedBlock: return "cannot be located in the package";
    case Failure::kReadBlock: return "cannot read";
    case Failure::kDecompressBlock: return "cannot decompress";
    default: return nullptr;
  }
}

ErrorLine ErrorLineOf(const StageResult& result) {
  const ErrorLine line = MessageOf(result.failure).line;
  // What reading the blocks meets is shown as the data parts' failures are,
  // whichever stage's words it has.
  return line == ErrorLine::kCode && result.readingBlocks ? ErrorLine::kBlankThenCode : line;
}

}  // namespace vorlex
