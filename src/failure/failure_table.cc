#include "failure/failure_table.h"

namespace vorlex {

// A switch without a default, so that a kind added without its row does
// not build.
FailureRow RowOf(Failure failure) {
  using enum ClassicLine;
  switch (failure) {
    case Failure::kNone: return {};
    // The package.
    case Failure::kOpenPackage:
      return {.name = "open_package",
              .words = "Cannot open source file",
              .classic = "\nERROR: Cannot open source file!\n",
              .classicLine = kCode};
    // Too short to hold a header without a failed read: most likely not a
    // package at all, such as the output directory's name given as a
    // second package.
    case Failure::kReadHead:
      return {.name = "read_head",
              .words = "Cannot read head data from source file",
              .refusalWords = "Not a dictionary package",
              .classic = "\nERROR: Cannot read head data from source file!\n",
              .classicLine = kCode};
    case Failure::kUnknownFormat:
      return {.name = "unknown_format",
              .words = "Not a dictionary package",
              .classic = "\nERROR: Unknown format source file!\n"};
    case Failure::kInvalidBlockSize:
      return {.name = "invalid_block_size",
              .words = "Invalid block size in source file",
              .classic = "\nERROR: Invalid block size in source file!\n",
              .classicLine = kCode};
    // Met while the data parts' blocks are read, it is shown in the classic
    // form as their failures are (BlockPlace::inBlockStream).
    case Failure::kReadDirectory:
      return {.name = "read_directory",
              .words = "Cannot read directory data from source file",
              .classic = "\nERROR: Cannot read directory data from source file!\n",
              .classicLine = kCode};
    case Failure::kTruncatedPackage:
      return {.name = "truncated_package",
              .words = "Package data runs past the end of the source file",
              .classic = "\nERROR: Package data runs past the end of the source file!\n"};
    // Advice rather than the system's words ("Illegal seek"), which do not
    // say what to do; the classic form, which reads no standard input,
    // reports it as any package it cannot open, as it always has.
    case Failure::kPackageNotSeekable:
      return {.name = "package_not_seekable",
              .words = "Not a regular file; use '-' to read a package from a pipe",
              .classic = "\nERROR: Cannot open source file!\n",
              .classicLine = kNotSeekableCode};
    // A package from standard input, which only the options form reads.
    case Failure::kReadStandardInput:
      return {.name = "read_standard_input",
              .words = "Cannot read standard input",
              .classic = "\nERROR: Cannot read standard input!\n",
              .classicLine = kCode};
    case Failure::kCreateSpoolFile:
      return {.name = "create_spool_file",
              .words = "Cannot create temporary file for standard input",
              .classic = "\nERROR: Cannot create temporary file for standard input!\n",
              .classicLine = kCode};
    case Failure::kWriteSpoolFile:
      return {.name = "write_spool_file",
              .words = "Cannot write temporary file for standard input",
              .classic = "\nERROR: Cannot write temporary file for standard input!\n",
              .classicLine = kCode};
    // Only the library reads a package from its caller.
    case Failure::kReadPackageSource:
      return {.name = "read_package_source",
              .words = "Cannot read the package from its source",
              .classic = "\nERROR: Cannot read the package from its source!\n"};
    // Where the outputs go.
    case Failure::kNameTooLong:
      return {.name = "name_too_long",
              .words = "Output name is too long",
              .classic = "\nERROR: Output name is too long!\n",
              .concernsPath = true};
    // "-d DIR" for a user who named the directory to extract into, as
    // unzip -d and tar -C take it, rather than the output directory itself.
    case Failure::kDirectoryExists:
      return {.name = "directory_exists",
              .words = "Directory already exists (-f extracts into it; -d DIR into a new "
                       "directory inside DIR)",
              .classic = "\nERROR: Directory already exists!\n",
              .concernsPath = true};
    // The classic form, which never takes an existing directory, has always
    // refused whatever is in the way as one.
    case Failure::kNotADirectory:
      return {.name = "not_a_directory",
              .words = "Output path is not a directory",
              .classic = "\nERROR: Directory already exists!\n",
              .concernsPath = true};
    case Failure::kCreateDirectory:
      return {.name = "create_directory",
              .words = "Cannot create directory",
              .classic = "\nERROR: Cannot create directory!\n",
              .classicLine = kCode,
              .concernsPath = true};
    case Failure::kOutputIsPackage:
      return {.name = "output_is_package",
              .words = "Output would replace the source file",
              .classic = "\nERROR: Output would replace the source file!\n"};
    case Failure::kDirectoryInUse:
      return {.name = "directory_in_use",
              .words = "Directory is in use by another run",
              .classic = "\nERROR: Directory is in use by another run!\n",
              .concernsPath = true};
    case Failure::kLockDirectory:
      return {.name = "lock_directory",
              .words = "Cannot lock directory",
              .classic = "\nERROR: Cannot lock directory!\n",
              .classicLine = kCode,
              .concernsPath = true};
    // Only a run over several packages (-d) meets this one.
    case Failure::kDirectoryWrittenThisRun:
      return {.name = "directory_written_this_run",
              .words = "Directory already holds another package's output from this run",
              .classic =
                  "\nERROR: Directory already holds another package's output from this run!\n",
              .concernsPath = true};
    case Failure::kWriteStandardOutput:
      return {.name = "write_standard_output",
              .words = "Cannot write to standard output",
              .classic = "\nERROR: Cannot write to standard output!\n",
              .classicLine = kCode};
    // The XML description.
    case Failure::kReadXml:
      return {.name = "read_xml",
              .words = "Cannot read xml data from source file",
              .classic = "\nERROR: Cannot read xml data from source file!\n",
              .classicLine = kCode};
    case Failure::kConvertXml:
      return {.name = "convert_xml",
              .words = "Cannot convert xml data",
              .classic = "\nERROR: Cannot convert xml data!\n",
              .classicLine = kCode};
    // Only the options form, with --strict, refuses to lose characters.
    case Failure::kXmlCharactersLost:
      return {.name = "xml_characters_lost",
              .words = "Xml data has characters the output's character set lacks",
              .classic = "\nERROR: Xml data has characters the output's character set lacks!\n"};
    case Failure::kNameCharactersLost:
      return {.name = "name_characters_lost",
              .words = "Dictionary name has characters the output's character set lacks",
              .classic =
                  "\nERROR: Dictionary name has characters the output's character set lacks!\n"};
    case Failure::kCreateXmlFile:
      return {.name = "create_xml_file",
              .words = "Cannot create xml file",
              .classic = "\nERROR: Cannot create xml file!\n",
              .classicLine = kCode,
              .concernsPath = true};
    case Failure::kWriteXmlFile:
      return {.name = "write_xml_file",
              .words = "Cannot write xml file",
              .classic = "\nERROR: Cannot write xml file!\n",
              .classicLine = kCode,
              .concernsPath = true};
    // The data parts.
    case Failure::kPartOutsideData:
      return {.name = "part_outside_data",
              .words = "Data part lies outside unpacked data [o=%X,s=%X]",
              .classic = "\nERROR: Data part lies outside unpacked data! [o=%X,s=%X]\n",
              .classicLine = kBlankThenCode};
    case Failure::kUnplacedBlock:
      return {.name = "unplaced_block",
              .words = "Block data cannot be located in source file [i=%X]",
              .classic = "\nERROR: Block data cannot be located in source file! [i=%X]\n",
              .classicLine = kBlankThenCode,
              .damageWords = "cannot be located in the package"};
    case Failure::kReadBlock:
      return {.name = "read_block",
              .words = "Cannot read block data from source file [p=%X,s=%X]",
              .classic = "\nERROR: Cannot read block data from source file! [p=%X,s=%X]\n",
              .classicLine = kBlankThenCode,
              .damageWords = "cannot read"};
    case Failure::kDecompressBlock:
      return {.name = "decompress_block",
              .words = "Cannot decompress block data [p=%X,s=%X]",
              .classic = "\nERROR: Cannot decompress block data! [p=%X,s=%X]\n",
              .classicLine = kBlankThenCode,
              .damageWords = "cannot decompress"};
    case Failure::kCreateDataFile:
      return {.name = "create_data_file",
              .words = "Cannot create data file",
              .classic = "\nERROR: Cannot create data file!\n",
              .classicLine = kBlankThenCode,
              .concernsPath = true};
    case Failure::kWriteBlockFile:
      return {.name = "write_block_file",
              .words = "Cannot write block file",
              .classic = "\nERROR: Cannot write block file!\n",
              .classicLine = kBlankThenCode,
              .concernsPath = true};
    // The word list's texts are not the data parts: their own form.
    case Failure::kWordBlockTooLong:
      return {.name = "word_block_too_long",
              .words = "Too long word block [l0=%d,l1=%d]",
              .classic = "\nERROR: Too long word block! [l0=%d,l1=%d]\n",
              .classicLine = kCode};
    case Failure::kReadWordList:
      return {.name = "read_word_list",
              .words = "Cannot read dat3 file [p0=%d,p1=%d]",
              .classic = "\nERROR: Cannot read dat3 file! [p0=%d,p1=%d]\n",
              .classicLine = kCode};
    case Failure::kConvertWordList:
      return {.name = "convert_word_list",
              .words = "Cannot convert dat3 data [p0=%d,p1=%d]",
              .classic = "\nERROR: Cannot convert dat3 data! [p0=%d,p1=%d]\n",
              .classicLine = kCode};
    case Failure::kWordCharactersLost:
      return {.name = "word_characters_lost",
              .words = "Word has characters the output's character set lacks [p0=%d,p1=%d]",
              .classic =
                  "\nERROR: Word has characters the output's character set lacks! [p0=%d,p1=%d]\n"};
    case Failure::kCreateWordListFile:
      return {.name = "create_word_list_file",
              .words = "Cannot create dat3 file",
              .classic = "\nERROR: Cannot create dat3 file!\n",
              .classicLine = kCode,
              .concernsPath = true};
    case Failure::kWriteWordListFile:
      return {.name = "write_word_list_file",
              .words = "Cannot write dat3 file",
              .classic = "\nERROR: Cannot write dat3 file!\n",
              .classicLine = kCode,
              .concernsPath = true};
    case Failure::kReplaceWordListFile:
      return {.name = "replace_word_list_file",
              .words = "Cannot replace dat3 file",
              .classic = "\nERROR: Cannot replace dat3 file!\n",
              .classicLine = kCode,
              .concernsPath = true};
    // Any stage.
    case Failure::kNotEnoughMemory:
      return {.name = "not_enough_memory",
              .words = "Not enough memory",
              .classic = "\nERROR: Not enough memory!\n",
              .classicLine = kCode};
    case Failure::kInterrupted:
      return {.name = "interrupted", .words = "Interrupted", .classic = "\nERROR: Interrupted!\n"};
    // The library's own refusals of what its caller asks; its messages add
    // what was asked for to these words.
    case Failure::kUnknownCharset:
      return {.name = "unknown_charset",
              .words = "unknown character set",
              .classic = "\nERROR: Unknown character set!\n"};
    case Failure::kCharsetNotAscii:
      return {.name = "charset_not_ascii",
              .words = "character set does not write ASCII as itself",
              .classic = "\nERROR: Character set does not write ASCII as itself!\n"};
    case Failure::kNoSuchPart:
      return {.name = "no_such_part",
              .words = "no data part",
              .classic = "\nERROR: No such data part!\n"};
    // Only a library call is cancelled; the tool stops at a signal instead.
    case Failure::kCancelled:
      return {.name = "cancelled", .words = "Cancelled", .classic = "\nERROR: Cancelled!\n"};
  }
  return {};  // not a Failure
}

const char* FailureName(Failure failure) { return RowOf(failure).name; }

bool ConcernsPath(Failure failure) { return RowOf(failure).concernsPath; }

}  // namespace vorlex
