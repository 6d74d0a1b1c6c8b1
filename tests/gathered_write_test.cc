// The system's gathered write puts every piece in its place, however many
// and however short, and a write the system takes only in part is carried on
// from where it stopped until it fails with the system's own error.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

// Pieces of the sizes given, cut from text, made of them all.
void CutInto(const std::vector<size_t>& sizes, std::vector<WritePiece>& pieces,
             std::string& text) {
  for (size_t size : sizes) {
    for (size_t i = 0; i < size; ++i) text += static_cast<char>((text.size() * 7) % 251);
  }
  size_t at = 0;
  for (size_t size : sizes) {
    pieces.push_back({text.data() + at, size});
    at += size;
  }
}

Status WriteNew(const std::filesystem::path& directory, const std::vector<WritePiece>& pieces,
                uint64_t offset) {
  Platform& platform = SystemPlatform();
  Directory opened;
  if (Status s = platform.OpenDirectory(directory.string(), opened); !s.ok()) return s;
  File file;
  if (Status s = platform.Create(opened, "f", file); !s.ok()) return s;
  return platform.WritePiecesAt(file, offset, pieces);
}

TEST(GatheredWrite, PutsEveryPieceInItsPlace) {
  // More pieces than one call of the system takes, empty ones among them,
  // at an offset.
  std::vector<size_t> sizes;
  for (size_t i = 0; i < 40; ++i) sizes.push_back(i % 5 == 0 ? 0 : i * 97);
  std::vector<WritePiece> pieces;
  std::string text;
  CutInto(sizes, pieces, text);
  const TemporaryDirectory temp;
  ASSERT_TRUE(WriteNew(temp.path(), pieces, 10).ok());
  EXPECT_EQ(ReadFileBytes(temp.path() / "f"), std::string(10, '\0') + text);
}

TEST(GatheredWrite, CarriesOnAfterAShortWriteUntilTheSystemRefuses) {
  constexpr rlim_t kLimit = 100000;  // the file's size limit: the write stops there
  std::vector<WritePiece> pieces;
  std::string text;
  CutInto({60000, 30000, 60000}, pieces, text);
  const TemporaryDirectory temp;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Past the limit the system refuses with EFBIG instead of a signal.
    const rlimit limit = {kLimit, kLimit};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      ::_exit(2);
    }
    const Status written = WriteNew(temp.path(), pieces, 0);
    ::_exit(!written.ok() && written.code() == EFBIG ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(temp.path() / "f"), text.substr(0, kLimit));
}

}  // namespace
}  // namespace vorlex::testing
