/*
 * Maps a failure value to a fixed word that JSON output carries under "kind", where JsonFailure in
 * report.cc puts it. The mapping is a single switch that returns string literals, so it allocates
 * nothing and the pointer stays valid for the whole run. Callers neither copy nor free it.
 */
#include "console/failure_names.h"

namespace vorlex {

const char* FailureName(Failure failure) {
  // There is no default case, which lets a compiler that warns about unhandled enumerators point
  // at a new failure that has no name here.
  switch (failure) {
    // Empty rather than null, so that the result can be used as a string without a test.
    case Failure::kNone: return "";
    // From here on each word is its enumerator without the "k", in lower case with underscores.
    // Calling programs compare these words, so a changed spelling breaks them while everything
    // here still compiles.
    case Failure::kOpenPackage: return "open_package";
    case Failure::kReadHead: return "read_head";
    case Failure::kUnknownFormat: return "unknown_format";
    case Failure::kInvalidBlockSize: return "invalid_block_size";
    case Failure::kReadDirectory: return "read_directory";
    case Failure::kTruncatedPackage: return "truncated_package";
    case Failure::kPackageNotSeekable: return "package_not_seekable";
    case Failure::kReadStandardInput: return "read_standard_input";
    case Failure::kCreateSpoolFile: return "create_spool_file";
    case Failure::kWriteSpoolFile: return "write_spool_file";
    case Failure::kReadPackageSource: return "read_package_source";
    case Failure::kNameTooLong: return "name_too_long";
    case Failure::kDirectoryExists: return "directory_exists";
    case Failure::kNotADirectory: return "not_a_directory";
    case Failure::kCreateDirectory: return "create_directory";
    case Failure::kOutputIsPackage: return "output_is_package";
    case Failure::kDirectoryInUse: return "directory_in_use";
    case Failure::kLockDirectory: return "lock_directory";
    case Failure::kDirectoryWrittenThisRun: return "directory_written_this_run";
    case Failure::kWriteStandardOutput: return "write_standard_output";
    case Failure::kReadXml: return "read_xml";
    case Failure::kConvertXml: return "convert_xml";
    case Failure::kXmlCharactersLost: return "xml_characters_lost";
    case Failure::kNameCharactersLost: return "name_characters_lost";
    case Failure::kCreateXmlFile: return "create_xml_file";
    case Failure::kWriteXmlFile: return "write_xml_file";
    case Failure::kPartOutsideData: return "part_outside_data";
    case Failure::kUnplacedBlock: return "unplaced_block";
    case Failure::kReadBlock: return "read_block";
    case Failure::kDecompressBlock: return "decompress_block";
    case Failure::kCreateDataFile: return "create_data_file";
    case Failure::kWriteBlockFile: return "write_block_file";
    case Failure::kWordBlockTooLong: return "word_block_too_long";
    case Failure::kReadWordList: return "read_word_list";
    case Failure::kConvertWordList: return "convert_word_list";
    case Failure::kWordCharactersLost: return "word_characters_lost";
    case Failure::kCreateWordListFile: return "create_word_list_file";
    case Failure::kWriteWordListFile: return "write_word_list_file";
    case Failure::kReplaceWordListFile: return "replace_word_list_file";
    case Failure::kNotEnoughMemory: return "not_enough_memory";
    case Failure::kInterrupted: return "interrupted";
    case Failure::kEnoughRead: return "enough_read";
  }
  // Reached by a value that matches no case, such as a number cast to Failure. Without it such a
  // call would run off the end of the function, which is undefined behaviour.
  return "unknown";
}

}  // namespace vorlex
