// Runs the built vorlex binary as a user would, for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorlex::testing {

struct BinaryRun {
  std::string output;  // everything written to standard output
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
};

// Runs binary with arguments in directory, standard input from /dev/null.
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

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Replaces the number in every "ERROR=<number>" with "#", for comparing
// output whose error codes depend on the system.
std::string MaskErrorCodes(const std::string& output);

}  // namespace vorlex::testing
