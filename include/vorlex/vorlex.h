// vorlex as a library: open a dictionary package (a .DIC file) and read what
// it holds, as the vorlex tool does, from a program.
//
//   std::unique_ptr<vorlex::Package> package;
//   if (vorlex::Error e = vorlex::Package::Open("words.dic", package); !e.ok()) {
//     std::cerr << e.message << "\n";
//     return 1;
//   }
//   std::unique_ptr<vorlex::WordStream> words;
//   if (vorlex::Error e = package->Words(words); !e.ok()) {
//     std::cerr << e.message << "\n";
//     return 1;
//   }
//   for (std::string_view word; words->Next(word);) use(word);
//   if (const vorlex::Error& e = words->error(); !e.ok()) {
//     if (e.kind == vorlex::ErrorKind::kDecompressBlock) std::cerr << "damaged: ";
//     std::cerr << e.message << "\n";
//     return 1;
//   }
//
// Every call returns what went wrong as a value, which the compiler warns a
// caller of dropping unread; none throws. Text is UTF-8
// unless a character set is asked for. A Package may be used from several
// threads at once; each call then works on its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vorlex/export.h"
#include "vorlex/version.h"

namespace vorlex {

// Each kind of failure a call can report. A kind's value, like its name
// (KindName), stays the same from release to release: new kinds are added
// at the end.
enum class ErrorKind {
  kOk,  // nothing went wrong
  // The package.
  kOpenPackage,
  kReadHead,
  kUnknownFormat,
  kInvalidBlockSize,
  kReadDirectory,
  kTruncatedPackage,
  kPackageNotSeekable,  // a pipe or device named as the package
  kReadStandardInput,
  kCreateSpoolFile,  // the temporary file OpenFrom and OpenBytes copy into
  kWriteSpoolFile,
  kReadPackageSource,  // OpenFrom's source returned false
  // Where the outputs go.
  kNameTooLong,
  kDirectoryExists,
  kNotADirectory,
  kCreateDirectory,
  kOutputIsPackage,
  kDirectoryInUse,
  kLockDirectory,
  kDirectoryWrittenThisRun,
  kWriteStandardOutput,
  // The XML description.
  kReadXml,
  kConvertXml,
  kXmlCharactersLost,
  kNameCharactersLost,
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
  kWordCharactersLost,
  kCreateWordListFile,
  kWriteWordListFile,
  kReplaceWordListFile,
  // Any call.
  kNotEnoughMemory,
  kInterrupted,
  // What a caller asked for that cannot be had.
  kUnknownCharset,
  kCharsetNotAscii,
  kNoSuchPart,
  // The call's Observer asked it to stop.
  kCancelled,
};

// kind's short lower-case name, the one `vorlex --json` writes as "kind" and
// the Python module's PackageError.kind gives ("decompress_block" for
// kDecompressBlock, "truncated_package", "unknown_charset"…); "" for kOk and
// for a value that is no kind.
VORLEX_EXPORT const char* KindName(ErrorKind kind);

// What went wrong: the kind, the message the vorlex tool prints for it, the
// system's error code (errno, or the Win32 code on Windows; 0 when no
// system call failed), and where. The compiler warns of a call whose Error
// is dropped unread.
struct [[nodiscard]] Error {
  ErrorKind kind = ErrorKind::kOk;
  std::string message;
  uint32_t code = 0;
  // The output file or directory it concerns, as the message names it;
  // empty when it concerns none (a failure of the package itself concerns
  // the package the call was made on).
  std::string path = {};
  // The damaged or unreadable block, counted from 0 as `vorlex -t --json`
  // counts them, and the data part (0 to 3) it was read for; -1 when the
  // failure is in no block.
  int64_t block = -1;
  int32_t part = -1;

  bool ok() const { return kind == ErrorKind::kOk; }
  // KindName(kind).
  const char* name() const { return KindName(kind); }
};

// Characters of the texts that the character set asked for lacks, each
// written as a close letter or "?", as `vorlex -t --json` counts them. A
// lone surrogate, which no set holds, is not counted: UTF-8 loses nothing.
struct Losses {
  uint64_t words = 0;           // word texts converted
  uint64_t wordsLost = 0;       // of them, those that lost characters
  uint64_t wordCharacters = 0;  // the characters those lost
  uint64_t xmlCharacters = 0;   // the characters the XML description lost
};

// Where a data part lies in the unpacked stream.
struct PartInfo {
  uint64_t offset = 0;
  uint32_t size = 0;
};

// What `vorlex -l` tells of a package; nothing is inflated to learn it.
struct PackageInfo {
  uint32_t formatVersion = 0;
  std::string headerLayout;  // "standard" or "shifted"
  uint64_t unpackedSize = 0;
  uint32_t blockSize = 0;
  uint32_t blockCount = 0;
  uint64_t storedSize = 0;  // every block's compressed bytes
  double ratio = 0;         // unpacked per stored byte; 0 when nothing is stored
  uint32_t xmlOffset = 0;
  uint32_t xmlSize = 0;
  std::array<PartInfo, 4> parts{};
  // From the XML root element, in UTF-8; empty when it gives none.
  std::string name;
  std::vector<std::string> languages;
};

// Takes a data part's bytes, a piece at a time; returning false stops the
// part there (without an error).
using ByteSink = std::function<bool(const unsigned char* data, size_t size)>;

// Hands a package's bytes: at most count into buffer and got how many (0 at
// the end); returning false means they cannot be had.
using ByteSource = std::function<bool(unsigned char* buffer, size_t count, size_t& got)>;

// Reads a package by offset: up to count bytes from offset on into buffer
// and got how many, less than count only at the package's end; returning
// false means they cannot be had. Called from several threads at once, so
// it must be safe to.
using ByteReader =
    std::function<bool(uint64_t offset, unsigned char* buffer, size_t count, size_t& got)>;

// Follows a long call (Test, Extract, Part, Words) and may stop it. Both
// are called on the thread that makes the call (for Words, the one calling
// Next), between the call's own steps, on the path that reads every block:
// keep them cheap. Either may be left empty.
struct Observer {
  // Bytes of the data parts read so far, of total (those the call reads),
  // as the vorlex tool's progress bar counts them: once with 0 before the
  // first part, then after each piece, which is at most one block. done
  // never goes back and reaches total when the call reads every part whole.
  std::function<void(uint64_t done, uint64_t total)> progressed;
  // Asked before each piece of the data parts and each later piece (1 MiB)
  // of the XML description: true ends the call there, within one block,
  // with ErrorKind::kCancelled ("cancelled"), leaving what an interrupted tool run leaves (what was
  // written stays, a data part cut where it stopped; the word list's
  // temporary file goes).
  std::function<bool()> cancelled;
};

// The word list's words, read as they are needed: memory stays the same
// however long the list is. The Package it came from must outlive it.
class VORLEX_EXPORT WordStream {
 public:
  ~WordStream();
  WordStream(const WordStream&) = delete;
  WordStream& operator=(const WordStream&) = delete;

  // The next word in UTF-8, valid until the next call. False at the end of
  // the list or at a failure (a damaged block, a text that does not
  // convert), which error() then tells; every word before it was handed out.
  bool Next(std::string_view& word);
  const Error& error() const;

 private:
  friend class Package;
  struct VORLEX_HIDDEN State;
  VORLEX_HIDDEN explicit WordStream(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class VORLEX_EXPORT Package {
 public:
  // Opens the package at path and reads its header and block directory.
  static Error Open(const std::string& path, std::unique_ptr<Package>& package);
  // Copies the bytes source hands into an unnamed temporary file, removed
  // when the Package goes, and opens that. name stands for the package
  // where a name is needed: Extract names its directory after it.
  static Error OpenFrom(const ByteSource& source, const std::string& name,
                        std::unique_ptr<Package>& package);
  // Reads the package through reader, size bytes long, where it is: no
  // copy is made. The Package keeps reader, and whatever it reads must stay
  // as long as the Package does.
  static Error OpenReader(const ByteReader& reader, uint64_t size, const std::string& name,
                          std::unique_ptr<Package>& package);
  // Reads the package in the caller's bytes where they are: no copy, no
  // temporary file. The bytes must stay, unchanged, as long as the Package
  // does.
  static Error OpenBytes(std::string_view bytes, const std::string& name,
                         std::unique_ptr<Package>& package);

  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  // What `vorlex -l` tells; a package whose blocks or XML section run past
  // the file's end is refused ("truncated_package"), as -l refuses it.
  Error Info(PackageInfo& info) const;
  // The XML description converted to charset and labelled with it, as
  // `vorlex -p xml` writes it; empty when the package has none.
  Error Xml(std::string& text, const std::string& charset = "UTF-8") const;
  // The same, counting what charset lacked into losses; with strict, a
  // character it lacks is an error instead ("xml_characters_lost").
  Error Xml(std::string& text, const std::string& charset, Losses& losses,
            bool strict = false) const;
  // Data part part (0 to 3), byte for byte, into sink or bytes.
  Error Part(uint32_t part, const ByteSink& sink) const;
  Error Part(uint32_t part, std::string& bytes) const;
  Error Part(uint32_t part, const ByteSink& sink, const Observer& observer) const;
  // The word list (data part 3) as words. The stream keeps a copy of
  // observer, told as Next reads the list's blocks.
  Error Words(std::unique_ptr<WordStream>& words) const;
  Error Words(std::unique_ptr<WordStream>& words, const Observer& observer) const;
  // Reads and checks the whole package, as `vorlex -t` does.
  Error Test() const;
  Error Test(const Observer& observer) const;

  // How many threads inflate the data parts' blocks in the calls that
  // read them (Test, Extract, Part, Words), the calling thread among them,
  // as `vorlex -T` counts them: 1 inflates on the calling thread alone, 0
  // (the default) gives one thread per processor the process may use. A
  // count above the processors is used as given, within the memory the
  // blocks read ahead may take (64 MiB). Each call takes the count set
  // when it starts; the output is the same at every count.
  void SetThreads(uint32_t threads);
  uint32_t threads() const;

  struct ExtractOptions {
    bool raw = false;    // data part 3 stays as it is stored
    bool force = false;  // an existing output directory is used
    std::string charset = "UTF-8";  // of the XML file and the word list's texts
    // A character charset lacks fails the extraction as `vorlex --strict`
    // fails it ("xml_characters_lost", "word_characters_lost"), leaving
    // what it leaves, instead of being replaced and counted.
    bool strict = false;
    Observer observer = {};  // told of the data parts' bytes; may cancel
  };
  // Does what `vorlex -d parent PACKAGE` does: makes parent (and its missing
  // parents) and extracts into a new directory in it named after the
  // package's file name less its last extension ("en-ru.v1.dic" gives
  // "en-ru.v1"); directory is that directory. The directory is held while
  // it is written: another extraction into it meanwhile, from this process
  // or another, fails with "directory_in_use". With force an existing one
  // is used, this package's output names in it removed first. An error that
  // concerns a file or directory names it in its message.
  Error Extract(const std::string& parent, std::string& directory,
                const ExtractOptions& options) const;
  // The same, counting what charset lacked into losses.
  Error Extract(const std::string& parent, std::string& directory, const ExtractOptions& options,
                Losses& losses) const;

 private:
  struct VORLEX_HIDDEN State;
  VORLEX_HIDDEN explicit Package(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The library's version, as `vorlex --version` names it: "X.Y.Z", the
// version of the library loaded, which VORLEX_VERSION_STRING gives for the
// header compiled against.
VORLEX_EXPORT const char* Version();

}  // namespace vorlex
