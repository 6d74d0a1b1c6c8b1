// POSIX implementation of the platform seam.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/ansi_code_page.h"
#include "platform/platform.h"

namespace vorlex {
namespace {

// Carries out Platform's Windows-style calls with POSIX ones. A failing file call returns its
// failure value and copies errno into lastError_ through Fail, so later changes to errno do not
// alter what GetLastError reports.
class PosixPlatform final : public Platform {
 public:
  FileHandle _lopen(const char* path, int mode) override {
    // Non-blocking, so that opening a FIFO cannot wait for a writer.
    const int flags =
        (mode == kOpenReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    const FileHandle file = Adopt(::open(path, flags));
    if (file == kFileError) return kFileError;
    struct stat info;
    int error = 0;
    // The checks look at the open descriptor, not the path, so what is examined is what will be
    // read. The last step clears O_NONBLOCK, which only the open needed.
    if (::fstat(file, &info) != 0) {
      error = errno;
    } else if (S_ISDIR(info.st_mode)) {
      error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
      error = ESPIPE;  // a pipe, socket or device cannot be read by offset
    } else if (::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = errno;
    }
    if (error != 0) {
      ::close(file);
      // close may overwrite errno, so the code of the failed check is put back before Fail copies
      // it.
      errno = error;
      return Fail(kFileError);
    }
    return file;
  }

  FileHandle _lcreat(const char* path, int /*attribute*/) override {
    // O_RDWR lets the caller read back what it wrote. An existing file is emptied in place, and
    // the umask narrows 0666.
    return Adopt(::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }

  // Loops because read may return less than asked, so a result below count means end of file. An
  // error gives kTransferError even when earlier chunks arrived.
  uint32_t _lread(FileHandle file, void* buffer, uint32_t count) override {
    auto* bytes = static_cast<char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
      const ssize_t got = ::read(file, bytes + done, Chunk(count - done));
      if (got < 0) {
        if (errno == EINTR) continue;
        return Fail(kTransferError);
      }
      if (got == 0) break;  // end of file
      done += static_cast<uint32_t>(got);
    }
    return done;
  }

  uint32_t _lwrite(FileHandle file, const void* buffer,
                   uint32_t count) override {
    const auto* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
      const ssize_t put = ::write(file, bytes + done, Chunk(count - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        if (put == 0) errno = EIO;  // no progress: never spin
        // Bytes already written are still reported: if 6 of 10 go out and the disk is then full,
        // the result is 6 with ENOSPC in lastError_. Callers must compare the result with count.
        return Fail(done == 0 ? kTransferError : done);
      }
      done += static_cast<uint32_t>(put);
    }
    return done;
  }

  int64_t _llseek(FileHandle file, int64_t offset, int origin) override {
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(file, static_cast<off_t>(offset), whence);
    return at < 0 ? Fail(int64_t{-1}) : static_cast<int64_t>(at);
  }

  void _lclose(FileHandle file) override { ::close(file); }

  int64_t GetFileSize(FileHandle file) override {
    struct stat info;
    if (::fstat(file, &info) != 0) return Fail(int64_t{-1});
    return static_cast<int64_t>(info.st_size);
  }

  bool SetEndOfFile(FileHandle file) override {
    // The file is cut or extended at its current position, so the caller seeks there first; this
    // lseek moves nothing and only reads the position.
    const off_t at = ::lseek(file, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(file, at) != 0) return Fail(false);
    return true;
  }

  uint32_t GetFileAttributesA(const char* path) override {
    struct stat info;
    // lstat: a dangling link is still a name that mkdir would refuse.
    if (::lstat(path, &info) != 0) return Fail(kInvalidFileAttributes);
    return S_ISDIR(info.st_mode) ? 0x10u : 0x80u;  // DIRECTORY : NORMAL
  }

  bool MoveFileExA(const char* from, const char* to) override {
    return std::rename(from, to) == 0 || Fail(false);
  }

  bool DeleteFileA(const char* path) override {
    return ::unlink(path) == 0 || Fail(false);
  }

  bool CreateDirectoryA(const char* path) override {
    return ::mkdir(path, 0777) == 0 || Fail(false);
  }

  bool SetCurrentDirectoryA(const char* path) override {
    return ::chdir(path) == 0 || Fail(false);
  }

  int WideCharToMultiByte(uint32_t /*codePage*/, uint32_t /*flags*/,
                          const void* utf16le, int unitCount, char* out,
                          int capacity) override {
    AnsiCodePage& page = CodePage();
    const int written = page.Convert(utf16le, unitCount, out, capacity);
    if (written == 0) {
      // The order decides the code: an unusable converter gives ENOTSUP whatever the arguments, an
      // empty text or buffer gives EINVAL, and what remains is reported as E2BIG.
      lastError_ = !page.ok() ? ENOTSUP : unitCount <= 0 || capacity <= 0 ? EINVAL : E2BIG;
    }
    return written;
  }

  uint32_t GetAnsiMaxCharSize() override { return CodePage().MaxBytesPerUnit(); }

  void* HeapAlloc(size_t bytes) override {
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    return block != nullptr ? block : Fail<void*>(nullptr);
  }

  void HeapFree(void* block) override { std::free(block); }

  void WriteStandardOutput(const char* text, uint32_t count) override {
    // A failed write just ends the loop: lastError_ is left alone and errno is restored, so
    // printing cannot disturb an error still to be reported.
    const int saved = errno;
    while (count > 0) {
      const ssize_t put = ::write(STDOUT_FILENO, text, count);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      text += put;
      count -= static_cast<uint32_t>(put);
    }
    errno = saved;
  }

  uint32_t GetProcessorCount() override {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    const int count = CPU_COUNT(&allowed);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
  }

  uint32_t GetLastError() override { return lastError_; }

 private:
  // Keeps the current errno as the last error code and passes result on.
  template <typename T>
  T Fail(T result) {
    lastError_ = static_cast<uint32_t>(errno);
    return result;
  }

  // Handle 0 means "no file", and 1 must stay standard output, so a
  // descriptor that lands in 0..2 (a closed standard stream) is moved up.
  FileHandle Adopt(int fd) {
    if (fd < 0) return Fail(kFileError);
    if (fd > STDERR_FILENO) return fd;
    // With standard input closed, open can return 0; the copy then gets the lowest free number
    // from 3 up. Close-on-exec is requested again because a plain duplicate would lose it.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved < 0 ? Fail(kFileError) : moved;
  }

  // read and write move at most about 2 GiB per call.
  static size_t Chunk(uint32_t left) { return left < 0x40000000u ? left : 0x40000000u; }

  // Opened once, on first use: runs that convert nothing never pay for it.
  AnsiCodePage& CodePage() {
    // The locale's charset name is read at this first call and kept, so a locale set later has no
    // effect on conversions.
    if (!codePage_) codePage_ = std::make_unique<AnsiCodePage>(LocaleCharsetName());
    return *codePage_;
  }

  // Successful calls do not reset this, so it has meaning only after a call that reported failure.
  uint32_t lastError_ = 0;
  std::unique_ptr<AnsiCodePage> codePage_;
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace vorlex
