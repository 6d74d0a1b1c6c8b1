// Runs the built vorlex binary as a user would, for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vorlex::testing {

struct BinaryRun {
  std::string output;  // everything written to standard output
  int status = -1;     // exit status, or -1 when it did not exit normally
};

// Runs binary with arguments in directory, standard input from /dev/null,
// and LC_ALL set to locale.
BinaryRun RunBinary(const std::string& binary,
                    const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory,
                    const std::string& locale = "C.UTF-8");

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
