// A platform whose files live in memory and whose operations can be made to
// fail, chosen by the file they touch and the stage the run has reached.
//
// It counts every operation that can fail, open files and live allocations,
// so that a test can fail any chosen operation and then check that nothing
// leaked.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "spare_blocks.h"
#include "engine/run_observer.h"
#include "base/escaped_utf8.h"
#include "platform/platform.h"
#include "platform/text_converter.h"

namespace vorlex::testing {

using Bytes = std::vector<unsigned char>;

class MemoryPlatform : public Platform {
 public:
  // The operations that can fail, and how each fails when told to: kWrite
  // writes half of its bytes first (a full disk); the others change nothing.
  enum class Op {
    kOpen, kCreate, kRead, kWrite, kSize, kMakeDirectory,
    kReplace, kRemove, kConvert, kAllocate, kClose, kOpenDirectory, kDirectoryName,
    kLockDirectory, kCount
  };
  // The error code an injected failure of each operation carries.
  static SystemError InjectedError(Op op);

  // Which call fails: the nth call of op whose file's path ends in path
  // ("" for any, and for operations on no file), counted from the moment
  // the run reaches after (none: from the start).
  struct Fault {
    Op op;
    std::string path = {};
    std::optional<RunStage> after = {};
    long nth = 1;
  };

  MemoryPlatform();
  ~MemoryPlatform() override;

  // The file system. Relative paths are taken from the root "/".
  void AddFile(const std::string& path, Bytes bytes);
  void AddDirectory(const std::string& path);
  // A named pipe or device at path: OpenForRead refuses it as not seekable.
  void AddPipe(const std::string& path);
  // Standard input's bytes; as a pipe, read at most piece bytes at a time,
  // or as a regular file redirected from. Calls on it fail (kOpen, kRead)
  // by the path kStandardInputPath; the spool file, unnamed, is made and
  // written (kCreate, kWrite) by kSpoolPath.
  static constexpr char kStandardInputPath[] = "(standard input)";
  static constexpr char kSpoolPath[] = "(spool)";
  void SetStandardInput(Bytes bytes, bool regularFile = false, size_t piece = 65536);
  // Bytes of standard input not read yet.
  size_t StandardInputLeft() const { return standardInput_.size() - standardInputRead_; }
  // Unnamed temporary files made so far; they go when closed.
  int UnnamedTemporaries() const { return unnamedTemporaries_; }
  // Whether CreateUnnamedIn makes files, as on a file system that has
  // unnamed ones; without, it fails with EOPNOTSUPP, uncounted. Calls on such a file
  // fail (kCreate, kWrite, kClose, and kReplace for LinkIn) by the path
  // "<directory>/" + kUnnamedName.
  static constexpr char kUnnamedName[] = "(unnamed)";
  void SetUnnamedFiles(bool made) { unnamedFiles_ = made; }
  // A second name for the file at existing (a hard link).
  void AddLink(const std::string& existing, const std::string& path);
  // Renames a directory and everything in it; directories held open move
  // with it, as an open directory does on a real system.
  void MoveDirectory(const std::string& from, const std::string& to);
  // Called with each file's path once it has been created.
  void OnCreate(std::function<void(const std::string& path)> hook) { onCreate_ = std::move(hook); }
  bool HasFile(const std::string& path) const;
  bool HasDirectory(const std::string& path) const;
  const Bytes& FileBytes(const std::string& path) const;  // empty if none
  std::string FileText(const std::string& path) const;
  std::vector<std::string> Files() const;  // resolved paths, sorted
  // Temporary files made by CreateTemporary that are still there.
  std::vector<std::string> TemporaryFiles() const;

  // The user's character set, by iconv name, that OpenConverter gives for
  // the locale; UTF-8 unless chosen. The terminal reads it whatever
  // converter a run opens.
  void SetCharset(const std::string& charsetName);
  // Two by default, so that runs inflate on a worker thread too.
  void SetProcessorCount(uint32_t count) { processors_ = count; }
  // Linux's by default, so that writes are held to it.
  void SetWriteAlignment(size_t alignment) { writeAlignment_ = alignment; }
  // None is set unless set here.
  void SetEnvironmentVariable(const std::string& name, const std::string& value) {
    environment_[name] = value;
  }
  // Neither stream is a terminal unless set so.
  void SetTerminal(Stream stream, bool terminal) {
    (stream == Stream::kOutput ? outputTerminal_ : errorTerminal_) = terminal;
  }
  // The width TerminalColumns gives for stream: 0 (cannot be told) unless
  // set; a test may change it between redraws, as a window resized.
  void SetTerminalColumns(Stream stream, uint32_t columns) {
    (stream == Stream::kOutput ? outputColumns_ : errorColumns_) = columns;
  }
  // The clock stands still at 0 unless moved by hand or given a step.
  void AdvanceClock(uint64_t milliseconds) { clock_ += milliseconds; }
  void SetClockStep(uint64_t milliseconds) { clockStep_ = milliseconds; }

  void Fail(const Fault& fault) { fault_ = fault; }
  // A signal arrives just before the nth check for one made once the run
  // has reached after (none: from the start), and stays noted from then on.
  void Interrupt(int signal, std::optional<RunStage> after = std::nullopt, long nth = 1) {
    interrupt_ = {signal, after, nth};
  }
  // The stages the run has reached, in order, as StageForwarder tells them;
  // a run over several packages reaches each once for each package.
  void NoteStage(RunStage stage) { stages_.push_back(stage); }
  const std::vector<RunStage>& Stages() const { return stages_; }
  bool HasReached(RunStage stage) const;
  // The nth failable call of any kind, for sweeps over a whole run.
  void FailCall(long nth) { failCall_ = nth; }
  // The kind of every failable call so far, in order.
  const std::vector<Op>& CallLog() const { return callLog_; }
  // Where each write to a file went, in order.
  struct WriteCall {
    std::string path;
    uint64_t offset = 0;
    size_t count = 0;
  };
  const std::vector<WriteCall>& Writes() const { return writes_; }
  long CallCount() const { return static_cast<long>(callLog_.size()); }

  // Every later write to standard output fails with code (EPIPE: its
  // reader went away; ENOSPC: a full disk behind it).
  void FailStandardOutput(SystemError code) { outputError_ = code; }
  const std::string& Output() const { return output_; }
  const std::string& ErrorOutput() const { return errorOutput_; }
  // Where every read of the package began, in order.
  std::vector<uint64_t> ReadOffsets(const std::string& path) const;
  int OpenFiles() const { return static_cast<int>(handles_.size()); }
  size_t LiveAllocations() const { return allocations_.size(); }
  size_t LargestAllocation() const { return largestAllocation_; }
  int BadReleases() const { return badReleases_; }
  // Large blocks come from spare, and go back to it when freed, instead of
  // malloc; spare must outlive the platform. The counts above are kept alike.
  void ReuseBlocks(SpareBlocks& spare) { spare_ = &spare; }

  Status OpenForRead(const std::string& path, File& file) override;
  Status OpenStandardInput(File& file, bool& inPlace) override;
  Status ReadStandardInput(void* buffer, size_t count, size_t& got) override;
  Status CreateUnnamedTemporary(File& file) override;
  Status Create(const Directory& directory, const std::string& name, File& file) override;
  Status CreateTemporary(const Directory& directory, const std::string& prefix, File& file,
                         std::string& name) override;
  Status CreateUnnamedIn(const Directory& directory, File& file) override;
  Status ReadAt(const File& file, uint64_t offset, void* buffer, size_t count,
                size_t& got) override;
  Status WriteAt(const File& file, uint64_t offset, const void* data, size_t count) override;
  // One write of the pieces joined: a fault fails it as it fails WriteAt.
  Status WritePiecesAt(const File& file, uint64_t offset,
                       std::span<const WritePiece> pieces) override;
  Status Size(const File& file, uint64_t& size) override;
  Status Identify(const Handle& handle, FileIdentity& identity) override;
  Status IdentifyIn(const Directory& directory, const std::string& name,
                    FileIdentity& identity) override;
  PathKind Exists(const std::string& path, Links links) override;
  Status MakeDirectory(const std::string& path) override;
  Status DirectoryName(const std::string& path, std::string& name) override;
  Status OpenDirectory(const std::string& path, Directory& directory) override;
  Status Replace(const Directory& directory, const std::string& from,
                 const std::string& to) override;
  Status LinkIn(const Directory& directory, const File& file, const std::string& name) override;
  Status Remove(const Directory& directory, const std::string& name) override;
  // Refuses a directory that another open of it holds, as flock does.
  Status LockDirectory(const Directory& directory) override;
  // A converter whose conversions fail by Op::kConvert, as the platform's
  // own calls fail, and which must not outlive the platform; the locale's
  // set is the one SetCharset chose.
  Status OpenConverter(const std::string& name,
                       std::unique_ptr<TextConverter>& converter) override;
  // The locale's converter, for a test that converts without a run.
  std::unique_ptr<TextConverter> LocaleConverter();
  std::string DescribeError(SystemError code) override;
  // Names here are UTF-8.
  std::string SystemTextToUtf8(std::string_view text) override { return Utf8WithEscapes(text); }
  Status Allocate(size_t bytes, void*& block) override;
  void Free(void* block) override;
  Status WriteStandardOutput(const char* text, size_t count) override;
  Status WriteMessage(Stream stream, const char* text, size_t count) override;
  bool IsTerminal(Stream stream) override {
    return stream == Stream::kOutput ? outputTerminal_ : errorTerminal_;
  }
  uint32_t TerminalColumns(Stream stream) override {
    return stream == Stream::kOutput ? outputColumns_ : errorColumns_;
  }
  std::vector<TerminalCharacter> TerminalCharacters(std::string_view text) override;
  // Each reading moves the clock on by the step set, after returning it.
  uint64_t Milliseconds() override { return std::exchange(clock_, clock_ + clockStep_); }
  uint32_t ProcessorCount() override { return processors_; }
  size_t WriteAlignment() override { return writeAlignment_; }
  std::string EnvironmentVariable(const char* name) override {
    const auto found = environment_.find(name);
    return found != environment_.end() ? found->second : "";
  }
  int InterruptSignal() override;

 private:
  // A file's contents, shared by its names and its open handles: a file
  // removed while open stays writable, unseen.
  using Node = std::shared_ptr<Bytes>;
  struct Open {
    std::string path;  // a directory's follows it when it moves
    Node node;         // null for a directory
    bool writable = false;
    bool locked = false;  // a directory LockDirectory holds
  };

  class Converter;

  Status Close(intptr_t id) override;
  static std::string Resolve(const std::string& path);
  static std::string Parent(const std::string& resolved);
  // Counts the call; true when it is the one to fail.
  bool Injected(Op op, const std::string& path = "");
  Status Opened(const std::string& resolved, bool writable, File& file);
  const Open* Find(const Handle& handle) const;
  // The resolved path of name in an open directory; empty when it is none.
  std::string PathIn(const Directory& directory, const std::string& name) const;
  Status CreateNew(const std::string& resolved, File& file);

  std::map<std::string, Node> files_;
  std::set<std::string> pipes_;
  Bytes standardInput_;
  size_t standardInputRead_ = 0;
  bool standardInputIsFile_ = false;
  size_t standardInputPiece_ = 65536;
  int unnamedTemporaries_ = 0;
  bool unnamedFiles_ = false;
  std::set<std::string> directories_;
  std::map<intptr_t, Open> handles_;
  long temporaries_ = 0;
  std::set<std::string> temporaryPaths_;
  std::function<void(const std::string&)> onCreate_;
  intptr_t nextHandle_ = 3;
  std::map<void*, size_t> allocations_;  // block, capacity
  SpareBlocks* spare_ = nullptr;
  size_t largestAllocation_ = 0;
  int badReleases_ = 0;
  std::string output_;
  SystemError outputError_ = 0;
  std::string errorOutput_;
  std::vector<std::pair<std::string, uint64_t>> reads_;
  std::string charsetName_;
  uint32_t processors_ = 2;
  size_t writeAlignment_ = size_t{64} << 10;
  std::map<std::string, std::string> environment_;
  bool outputTerminal_ = false;
  bool errorTerminal_ = false;
  uint32_t outputColumns_ = 0;
  uint32_t errorColumns_ = 0;
  uint64_t clock_ = 0;
  uint64_t clockStep_ = 0;

  std::vector<Op> callLog_;
  std::vector<WriteCall> writes_;
  long failCall_ = 0;
  Fault fault_ = {Op::kCount, {}, {}, 0};
  long matchingCalls_ = 0;
  struct {
    int signal = 0;
    std::optional<RunStage> after;
    long nth = 0;
  } interrupt_;
  std::vector<RunStage> stages_;
  bool interrupted_ = false;
};

}  // namespace vorlex::testing
