/*
 * Translates between the run's internal failures and the library's public error kinds, and gives a
 * public kind its name. The two switches mirror each other: a pair listed in one stands reversed
 * in the other, so a listed value taken there and back returns unchanged. A name is looked up by
 * turning the kind into its failure and reading that failure's row, which leaves the failure table
 * as the one place where names are kept. The functions hold no state and need no order of calls.
 */
#include "library/error_kind.h"

#include "failure/failure_table.h"

namespace vorlex {

// Switches without a default, on each kind by its name rather than by its
// number: a failure added without its kind, or a kind without its failure,
// does not build, and the public numbers stay put however the failures are
// ordered.
ErrorKind ToErrorKind(Failure failure) {
  // Adding a default label here, even a harmless one, would silence the compiler's warning about
  // an unlisted enumerator, which is what exposes a missing case.
  switch (failure) {
    // The one pair whose names differ: success is kNone among the failures and kOk among the
    // kinds.
    case Failure::kNone: return ErrorKind::kOk;
    case Failure::kOpenPackage: return ErrorKind::kOpenPackage;
    case Failure::kReadHead: return ErrorKind::kReadHead;
    case Failure::kUnknownFormat: return ErrorKind::kUnknownFormat;
    case Failure::kInvalidBlockSize: return ErrorKind::kInvalidBlockSize;
    case Failure::kReadDirectory: return ErrorKind::kReadDirectory;
    case Failure::kTruncatedPackage: return ErrorKind::kTruncatedPackage;
    // Kept apart from kOpenPackage although the classic form prints the same message for both, so
    // a library caller can still tell a pipe or device from a package that would not open.
    case Failure::kPackageNotSeekable: return ErrorKind::kPackageNotSeekable;
    case Failure::kReadStandardInput: return ErrorKind::kReadStandardInput;
    case Failure::kCreateSpoolFile: return ErrorKind::kCreateSpoolFile;
    case Failure::kWriteSpoolFile: return ErrorKind::kWriteSpoolFile;
    case Failure::kReadPackageSource: return ErrorKind::kReadPackageSource;
    case Failure::kNameTooLong: return ErrorKind::kNameTooLong;
    case Failure::kDirectoryExists: return ErrorKind::kDirectoryExists;
    case Failure::kNotADirectory: return ErrorKind::kNotADirectory;
    case Failure::kCreateDirectory: return ErrorKind::kCreateDirectory;
    case Failure::kOutputIsPackage: return ErrorKind::kOutputIsPackage;
    case Failure::kDirectoryInUse: return ErrorKind::kDirectoryInUse;
    case Failure::kLockDirectory: return ErrorKind::kLockDirectory;
    case Failure::kDirectoryWrittenThisRun: return ErrorKind::kDirectoryWrittenThisRun;
    case Failure::kWriteStandardOutput: return ErrorKind::kWriteStandardOutput;
    case Failure::kReadXml: return ErrorKind::kReadXml;
    case Failure::kConvertXml: return ErrorKind::kConvertXml;
    case Failure::kXmlCharactersLost: return ErrorKind::kXmlCharactersLost;
    case Failure::kNameCharactersLost: return ErrorKind::kNameCharactersLost;
    case Failure::kCreateXmlFile: return ErrorKind::kCreateXmlFile;
    case Failure::kWriteXmlFile: return ErrorKind::kWriteXmlFile;
    case Failure::kPartOutsideData: return ErrorKind::kPartOutsideData;
    case Failure::kUnplacedBlock: return ErrorKind::kUnplacedBlock;
    case Failure::kReadBlock: return ErrorKind::kReadBlock;
    case Failure::kDecompressBlock: return ErrorKind::kDecompressBlock;
    case Failure::kCreateDataFile: return ErrorKind::kCreateDataFile;
    case Failure::kWriteBlockFile: return ErrorKind::kWriteBlockFile;
    case Failure::kWordBlockTooLong: return ErrorKind::kWordBlockTooLong;
    case Failure::kReadWordList: return ErrorKind::kReadWordList;
    case Failure::kConvertWordList: return ErrorKind::kConvertWordList;
    case Failure::kWordCharactersLost: return ErrorKind::kWordCharactersLost;
    case Failure::kCreateWordListFile: return ErrorKind::kCreateWordListFile;
    case Failure::kWriteWordListFile: return ErrorKind::kWriteWordListFile;
    case Failure::kReplaceWordListFile: return ErrorKind::kReplaceWordListFile;
    case Failure::kNotEnoughMemory: return ErrorKind::kNotEnoughMemory;
    case Failure::kInterrupted: return ErrorKind::kInterrupted;
    case Failure::kUnknownCharset: return ErrorKind::kUnknownCharset;
    case Failure::kCharsetNotAscii: return ErrorKind::kCharsetNotAscii;
    case Failure::kNoSuchPart: return ErrorKind::kNoSuchPart;
    case Failure::kCancelled: return ErrorKind::kCancelled;
  }
  // Reached only by a number cast to Failure that matches no enumerator, such as
  // static_cast<Failure>(kFailureCount), one past kCancelled. Without this return such a value
  // would run off the end of a non-void function, which is undefined behaviour.
  return ErrorKind::kOk;  // not a Failure
}

// Must stay the exact inverse of ToErrorKind: kReadBlock goes to ErrorKind::kReadBlock there and
// comes back as Failure::kReadBlock here. The compiler sees only that each label is present and
// the header's assertion only compares counts, so two crossed return values would still build;
// change both switches together.
Failure ToFailure(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kOk: return Failure::kNone;
    case ErrorKind::kOpenPackage: return Failure::kOpenPackage;
    case ErrorKind::kReadHead: return Failure::kReadHead;
    case ErrorKind::kUnknownFormat: return Failure::kUnknownFormat;
    case ErrorKind::kInvalidBlockSize: return Failure::kInvalidBlockSize;
    case ErrorKind::kReadDirectory: return Failure::kReadDirectory;
    case ErrorKind::kTruncatedPackage: return Failure::kTruncatedPackage;
    case ErrorKind::kPackageNotSeekable: return Failure::kPackageNotSeekable;
    case ErrorKind::kReadStandardInput: return Failure::kReadStandardInput;
    case ErrorKind::kCreateSpoolFile: return Failure::kCreateSpoolFile;
    case ErrorKind::kWriteSpoolFile: return Failure::kWriteSpoolFile;
    case ErrorKind::kReadPackageSource: return Failure::kReadPackageSource;
    case ErrorKind::kNameTooLong: return Failure::kNameTooLong;
    case ErrorKind::kDirectoryExists: return Failure::kDirectoryExists;
    case ErrorKind::kNotADirectory: return Failure::kNotADirectory;
    case ErrorKind::kCreateDirectory: return Failure::kCreateDirectory;
    case ErrorKind::kOutputIsPackage: return Failure::kOutputIsPackage;
    case ErrorKind::kDirectoryInUse: return Failure::kDirectoryInUse;
    case ErrorKind::kLockDirectory: return Failure::kLockDirectory;
    case ErrorKind::kDirectoryWrittenThisRun: return Failure::kDirectoryWrittenThisRun;
    case ErrorKind::kWriteStandardOutput: return Failure::kWriteStandardOutput;
    case ErrorKind::kReadXml: return Failure::kReadXml;
    case ErrorKind::kConvertXml: return Failure::kConvertXml;
    case ErrorKind::kXmlCharactersLost: return Failure::kXmlCharactersLost;
    case ErrorKind::kNameCharactersLost: return Failure::kNameCharactersLost;
    case ErrorKind::kCreateXmlFile: return Failure::kCreateXmlFile;
    case ErrorKind::kWriteXmlFile: return Failure::kWriteXmlFile;
    case ErrorKind::kPartOutsideData: return Failure::kPartOutsideData;
    case ErrorKind::kUnplacedBlock: return Failure::kUnplacedBlock;
    case ErrorKind::kReadBlock: return Failure::kReadBlock;
    case ErrorKind::kDecompressBlock: return Failure::kDecompressBlock;
    case ErrorKind::kCreateDataFile: return Failure::kCreateDataFile;
    case ErrorKind::kWriteBlockFile: return Failure::kWriteBlockFile;
    case ErrorKind::kWordBlockTooLong: return Failure::kWordBlockTooLong;
    case ErrorKind::kReadWordList: return Failure::kReadWordList;
    case ErrorKind::kConvertWordList: return Failure::kConvertWordList;
    case ErrorKind::kWordCharactersLost: return Failure::kWordCharactersLost;
    case ErrorKind::kCreateWordListFile: return Failure::kCreateWordListFile;
    case ErrorKind::kWriteWordListFile: return Failure::kWriteWordListFile;
    case ErrorKind::kReplaceWordListFile: return Failure::kReplaceWordListFile;
    case ErrorKind::kNotEnoughMemory: return Failure::kNotEnoughMemory;
    case ErrorKind::kInterrupted: return Failure::kInterrupted;
    // ConverterFor reports this kind and the next directly, with no Failure behind them, so these
    // cases are what lead KindName to "unknown_charset" and "charset_not_ascii".
    case ErrorKind::kUnknownCharset: return Failure::kUnknownCharset;
    case ErrorKind::kCharsetNotAscii: return Failure::kCharsetNotAscii;
    case ErrorKind::kNoSuchPart: return Failure::kNoSuchPart;
    case ErrorKind::kCancelled: return Failure::kCancelled;
  }
  // An unlisted number thus ends at kNone's empty row, and KindName gives "" for it, as it does
  // for kOk.
  return Failure::kNone;  // not a kind
}

// For example, ErrorKind::kDecompressBlock becomes Failure::kDecompressBlock, whose row holds
// "decompress_block". The row itself is a temporary, but its name points to a string literal, so
// the returned pointer stays valid for the whole program and the caller must not free it. It is
// never null, since a row without a name of its own defaults to "".
const char* KindName(ErrorKind kind) { return FailureName(ToFailure(kind)); }

}  // namespace vorlex
