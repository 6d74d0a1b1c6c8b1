// Runs the built vorlex binary as a user would, for end-to-end tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vorlex::testing {

struct BinaryRun {
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  int status = -1;     // exit status, or -1 when it did not exit normally
  long peakKiB = 0;    // the largest resident set the process had
};

struct RunOptions {
  std::string locale = "C.UTF-8";  // LC_ALL
  // Files cannot grow past this many bytes (writes fail with EFBIG, as on a
  // full disk); 0: no limit.
  size_t fileSizeLimit = 0;
  // Runs as the user nobody when the tests run as root, so that file
  // permissions apply.
  bool unprivileged = false;
  // Standard output and error go to /dev/null instead of being collected,
  // so that background processes the child leaves cannot hold the pipe.
  bool discardOutput = false;
  // A signal already waiting when vorlex starts (raised while blocked, kept
  // blocked across exec): it arrives as soon as vorlex lets it through,
  // before any work, so that an interrupt can be tested without racing.
  int pendingSignal = 0;
  // Standard output and error go to one terminal, and output collects what
  // it was sent (under wine: what the console shows, with the terminal's
  // control sequences).
  bool terminal = false;
  // Standard input: these bytes through a pipe, else the file at this path
  // (relative to the run's directory), else /dev/null.
  std::optional<std::string> input = std::nullopt;
  std::string inputFile = {};
  // More environment variables for the child.
  std::vector<std::pair<std::string, std::string>> environment = {};
};

// Runs binary with arguments in directory, standard input as options say.
BinaryRun RunBinary(const std::string& binary,
                    const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory,
                    const RunOptions& options = {});

// A fresh directory below the system's temporary one, removed with the owner.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The same run of vorlex, natively or as vorlex.exe under wine.
class VorlexRunner {
 public:
  virtual ~VorlexRunner() = default;
  virtual const char* name() const = 0;
  virtual bool windows() const = 0;
  virtual BinaryRun Run(const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory,
                        const RunOptions& options = {}) const = 0;
};

// text as the runner's vorlex writes it: UTF-8 natively (tests run in
// C.UTF-8), windows-1252 under wine.
std::string Encoded(const VorlexRunner& runner, const std::u16string& text);

// The character set (an iconv name) of the runner's vorlex in locale:
// natively the locale's own; under wine the ANSI code page that wine takes
// from the locale's language (CP1251 for ru_RU.*, CP932 for ja_JP.*, else
// CP1252), whatever the locale's set.
std::string CharsetIn(const VorlexRunner& runner, const std::string& locale);
// text in that set by the C library's iconv; "<not CHARSET>" where the set
// lacks a character of it.
std::string Encoded(const VorlexRunner& runner, const std::u16string& text,
                    const std::string& locale);

const VorlexRunner& NativeRunner();
// vorlex.exe under wine, in a fresh prefix made on first use; null when the
// tests were configured without a Windows build.
const VorlexRunner* WineRunner();
// Runs another Windows program under wine, as WineRunner runs vorlex.exe.
BinaryRun RunUnderWine(const std::string& exe, const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const RunOptions& options = {});

// Every runner the tests were configured with.
std::vector<const VorlexRunner*> AllRunners();

std::string ReadFileBytes(const std::filesystem::path& path);
// The names in directory that end in ".tmp".
std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& directory);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Replaces the number in every "ERROR=<number>" with "#", for comparing
// output whose error codes depend on the system.
std::string MaskErrorCodes(const std::string& output);

}  // namespace vorlex::testing
