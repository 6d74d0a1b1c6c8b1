// The one seam between vorlex and its operating system, in the tool's own
// terms: open a package, read it by offset, create and write output files,
// make a directory, open a converter to a character set, print.
//
// Each OS has one implementation (SystemPlatform); tests use one that keeps
// files in memory and can fail any chosen operation. Every operation that can
// fail returns a Status holding the system's own error code, so a failure is
// reported with the code of the call that failed, never a stale one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlex {

// errno on POSIX, the system error code on Windows.
using SystemError = uint32_t;

class [[nodiscard]] Status {
 public:
  static Status Ok() { return {}; }
  static Status Failure(SystemError code) {
    Status status;
    status.failed_ = true;
    status.code_ = code;
    return status;
  }
  bool ok() const { return !failed_; }
  SystemError code() const { return code_; }

 private:
  bool failed_ = false;
  SystemError code_ = 0;
};

class Platform;
class TextConverter;  // platform/text_converter.h

// An open file or directory, closed once by its owner.
class Handle {
 public:
  Handle() = default;
  Handle(Platform& platform, intptr_t id) : platform_(&platform), id_(id) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept { *this = std::move(other); }
  Handle& operator=(Handle&& other) noexcept;
  // A failure to close, which some file systems report only then, is lost
  // here: an owner that wrote closes explicitly and checks.
  ~Handle() { (void)Close(); }

  bool is_open() const { return platform_ != nullptr; }
  intptr_t id() const { return id_; }
  Status Close();

 private:
  Platform* platform_ = nullptr;
  intptr_t id_ = -1;
};

class File : public Handle {
 public:
  using Handle::Handle;
};

// An output directory held open: its files are created, replaced and removed
// through it, so that a directory moved or swapped for a link during the run
// cannot redirect them.
class Directory : public Handle {
 public:
  using Handle::Handle;
};

// What makes two names one file: device and inode on POSIX, volume and file
// index on Windows.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// What stands at a path.
enum class PathKind { kNothing, kDirectory, kOther };

// Whether a symbolic link at a path counts as what it points to.
enum class Links { kAsThemselves, kFollowed };

enum class Stream { kOutput, kError };

// One character of text as a terminal shows it.
struct TerminalCharacter {
  uint32_t bytes = 1;
  // Cells it takes: 2 for East Asian wide and fullwidth, 0 for combining
  // marks and default ignorables, else 1 (a control: 1, for what stands in
  // its place).
  uint32_t cells = 1;
  // A C0 control, DEL, or a C1 control of the terminal's set.
  bool control = false;
};

// Bytes that go to a file in one write with others, one after another.
struct WritePiece {
  const void* data = nullptr;
  size_t count = 0;
};

// Paths and names are bytes as the system gives them on POSIX, and UTF-8 on
// Windows, whose implementation converts them at each call.
class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing regular file for reading. A directory, pipe or device
  // is refused without waiting for a writer; a pipe or device with
  // NotSeekableError().
  virtual Status OpenForRead(const std::string& path, File& file) = 0;
  // Standard input, for a package read from it. When it is a regular file
  // readable from its start (a redirection with "<"), file is a handle of
  // its own on it and inPlace is true; otherwise inPlace is false and its
  // bytes come from ReadStandardInput.
  virtual Status OpenStandardInput(File& file, bool& inPlace) = 0;
  // Reads up to count bytes of standard input from where it stands; got is 0
  // only at its end. A signal that asks the run to stop ends the wait for
  // input with a failure.
  virtual Status ReadStandardInput(void* buffer, size_t count, size_t& got) = 0;
  // Creates a file to write and read back that no name reaches, among the
  // system's temporary files, and that goes away once closed, however the
  // process ends.
  virtual Status CreateUnnamedTemporary(File& file) = 0;
  // Creates a new file called name in directory, for writing. A file
  // already there is removed first, never written into, so that other names
  // of it (hard links) keep their contents; a symbolic link there is refused,
  // never followed.
  virtual Status Create(const Directory& directory, const std::string& name, File& file) = 0;
  // Creates a new file in directory under a name no file there has: prefix,
  // a random part, ".tmp". Nothing is ever replaced.
  virtual Status CreateTemporary(const Directory& directory, const std::string& prefix,
                                 File& file, std::string& name) = 0;
  // Creates a file to write in directory that no name reaches until LinkIn
  // gives it one, so that nothing of it stays however the process ends.
  // Fails where the system or the directory's file system has no such files
  // (everywhere on Windows); a caller then names a temporary file instead.
  virtual Status CreateUnnamedIn(const Directory& directory, File& file) = 0;
  // Reads up to count bytes from offset on; got is less than count only at
  // the end of the file.
  virtual Status ReadAt(const File& file, uint64_t offset, void* buffer,
                        size_t count, size_t& got) = 0;
  // Writes all count bytes at offset.
  virtual Status WriteAt(const File& file, uint64_t offset, const void* data,
                         size_t count) = 0;
  // Writes all the pieces' bytes, one after another, at offset: in one call
  // where the system gathers them.
  virtual Status WritePiecesAt(const File& file, uint64_t offset,
                               std::span<const WritePiece> pieces) = 0;
  // What a file's writes had best begin and end at a multiple of, for the
  // system to keep the file in its cache in whole units: 1 where any place
  // will do.
  virtual size_t WriteAlignment() = 0;
  virtual Status Size(const File& file, uint64_t& size) = 0;
  virtual Status Identify(const Handle& handle, FileIdentity& identity) = 0;
  // What stands at name in directory; a symbolic link is itself, not what
  // it points to. Fails when nothing is there.
  virtual Status IdentifyIn(const Directory& directory, const std::string& name,
                            FileIdentity& identity) = 0;

  // What stands at path. With Links::kAsThemselves a symbolic link there,
  // a dangling one too, counts as something other than a directory.
  virtual PathKind Exists(const std::string& path, Links links) = 0;
  // Creates the last component of path.
  virtual Status MakeDirectory(const std::string& path) = 0;
  // The name of the directory at path as its parent lists it, once ".",
  // ".." and links are resolved ("t2" for "." inside t2); empty for a root,
  // which has none. Fails when no directory is there.
  virtual Status DirectoryName(const std::string& path, std::string& name) = 0;
  // Opens the directory at path to create files in; a symbolic link as its
  // last component is refused.
  virtual Status OpenDirectory(const std::string& path, Directory& directory) = 0;
  // Puts the file at from in the place of the one at to, both in directory.
  virtual Status Replace(const Directory& directory, const std::string& from,
                         const std::string& to) = 0;
  // Gives file, made by CreateUnnamedIn in directory and still open, the
  // name name there, in the place of whatever file had it, in one step: that
  // file is never written into (its other names keep it) and a symbolic link
  // there is replaced, never followed.
  virtual Status LinkIn(const Directory& directory, const File& file,
                        const std::string& name) = 0;
  virtual Status Remove(const Directory& directory, const std::string& name) = 0;
  // Holds directory for this run until it is closed, so that another run
  // (or another open of it in this one) that asks the same is refused at
  // once, with DirectoryInUseError(), rather than writing beside this one.
  // A file system that keeps no locks lets the run go on unheld.
  virtual Status LockDirectory(const Directory& directory) = 0;

  // A converter to the character set of that name ("UTF-8", "CP1251",
  // "SHIFT_JIS": the system's names), or to the locale's when name is empty
  // (on Windows the active ANSI code page). Fails for a name the system does
  // not know; the locale's set is always had, and one the system cannot
  // convert to fails at each conversion instead, as the run reports it.
  virtual Status OpenConverter(const std::string& name,
                               std::unique_ptr<TextConverter>& converter) = 0;

  // Memory for buffers; null when it is not to be had. Free takes only
  // blocks that Allocate returned.
  virtual Status Allocate(size_t bytes, void*& block) = 0;
  virtual void Free(void* block) = 0;

  // Bytes to standard output as they are: the classic banner and progress
  // line, an output piped there.
  virtual Status WriteStandardOutput(const char* text, size_t count) = 0;
  // A message for the user, which may hold names: a console shows it as
  // text, a pipe or file gets its bytes.
  virtual Status WriteMessage(Stream stream, const char* text, size_t count) = 0;
  // Whether stream goes to a terminal (on Windows a console), where a line
  // redrawn in place is seen rather than stored; false when that cannot be
  // told.
  virtual bool IsTerminal(Stream stream) = 0;
  // How many columns the terminal stream goes to is wide (on Windows the
  // console's buffer, where lines wrap), asked anew at each call so that a
  // resized window counts; 0 when it is no terminal or cannot be told.
  virtual uint32_t TerminalColumns(Stream stream) = 0;
  // text, bytes in the set the terminal reads (the locale's on POSIX,
  // whatever -e chose; UTF-8 on Windows, whose console takes text), split
  // into its characters. A byte that does not decode is a character of one
  // cell, a control when it is 0x80 to 0x9F outside UTF-8 (where a terminal
  // never reads a lone one as a C1 control).
  virtual std::vector<TerminalCharacter> TerminalCharacters(std::string_view text) = 0;
  // Milliseconds since some fixed moment, never going back, for rates and
  // for redrawing no more often than a person can read.
  virtual uint64_t Milliseconds() = 0;

  // How many processors this process may run on (at least 1): its affinity
  // mask's, not the machine's.
  virtual uint32_t ProcessorCount() = 0;
  // The environment variable name's value; empty when it is not set.
  virtual std::string EnvironmentVariable(const char* name) = 0;
  // The system's own words for an error code ("No such file or directory").
  virtual std::string DescribeError(SystemError code) = 0;
  // Text the system gave (a path, DescribeError's words) in UTF-8, for output
  // that is UTF-8 whatever the user's set (JSON): converted from the
  // locale's set on POSIX, as it is on Windows. Each byte that does not
  // decode is escaped as base/escaped_utf8.h does, so that it can be had
  // back.
  virtual std::string SystemTextToUtf8(std::string_view text) = 0;
  // The signal that asked the run to stop (SIGINT, SIGTERM, SIGHUP; on
  // Windows Ctrl-C as SIGINT and Ctrl-Break as 21), or 0. The run stops at
  // its next block or piece of XML and exits with 128 plus this number.
  virtual int InterruptSignal() = 0;

 private:
  friend class Handle;
  virtual Status Close(intptr_t id) = 0;
};

inline Handle& Handle::operator=(Handle&& other) noexcept {
  if (this != &other) {
    (void)Close();
    platform_ = std::exchange(other.platform_, nullptr);
    id_ = std::exchange(other.id_, -1);
  }
  return *this;
}

inline Status Handle::Close() {
  if (platform_ == nullptr) return Status::Ok();
  const Status closed = std::exchange(platform_, nullptr)->Close(id_);
  id_ = -1;
  return closed;
}

// The implementation for the system the program was built for, one for the
// process and never destroyed: it keeps nothing of one call for another but
// what it guards, so that threads may call it side by side (the library's
// calls do), until the process ends.
Platform& SystemPlatform();

// Sets the process up for a run: a closed pipe or a file-size limit must not
// end it halfway through a file, an interrupt lets it clean up first, and
// text follows the user's locale.
void PrepareProcess();

// The command line as one text, on systems that hand it over unsplit (the
// program splits it by its own rules); false where the arguments come split.
bool RawCommandLine(std::string& line);

// The error OpenForRead refuses a pipe or device with: ESPIPE on POSIX,
// ERROR_INVALID_HANDLE on Windows.
SystemError NotSeekableError();

// The error LockDirectory refuses a directory another run holds with:
// EWOULDBLOCK on POSIX, ERROR_SHARING_VIOLATION on Windows.
SystemError DirectoryInUseError();

// How long a path is as the system counts it against a name's limit: in
// bytes on POSIX, in UTF-16 code units on Windows.
size_t PathLength(std::string_view path);

// Whether c separates the components of a path: '/' on POSIX, '/' or '\\'
// on Windows.
bool IsPathSeparator(char c);
// The separator put between a directory and a name: '/' on POSIX, '\\' on
// Windows.
char PathSeparator();

// Whether code says that the reader of a pipe has gone: EPIPE on POSIX,
// ERROR_BROKEN_PIPE or ERROR_NO_DATA on Windows.
bool IsClosedPipe(SystemError code);

// Whether paths and names are UTF-8 whatever the user's character set: so on
// Windows, where messages are too; on POSIX they are bytes in that set.
bool NamesAreUtf8();

// A line, ending in "\n", for each library the platform layer brings along
// (ICU on POSIX, none on Windows), naming it and its version for --version.
std::string SystemLibraryVersions();

}  // namespace vorlex
