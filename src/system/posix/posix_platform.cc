// POSIX implementation of the platform seam.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unicode/uvernum.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <atomic>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "system/posix/iconv_converter.h"
#include "system/posix/iconv_text_converter.h"
#include "system/posix/terminal_characters.h"
#include "system/temporary_name.h"
#include "platform/platform.h"
#include "base/escaped_utf8.h"

namespace vorlex {
namespace {

Status LastError() { return Status::Failure(static_cast<SystemError>(errno)); }

volatile std::sig_atomic_t interruptSignal = 0;

// The first signal asks the run to stop at its next block; a second one,
// for a run stuck in a system call, ends the process at once.
extern "C" void NoteInterrupt(int signal) {
  if (interruptSignal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  interruptSignal = signal;
}

// read and write move at most about 2 GiB per call.
size_t Chunk(size_t left) { return left < 0x40000000u ? left : 0x40000000u; }

Status WriteLoop(int fd, const char* bytes, size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, Chunk(count));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return LastError();
    if (put == 0) return Status::Failure(EIO);  // no progress: never spin
    bytes += put;
    count -= static_cast<size_t>(put);
  }
  return Status::Ok();
}

class PosixPlatform final : public Platform {
 public:
  Status OpenForRead(const std::string& path, File& file) override {
    return OpenRegular(path, O_RDONLY, file);
  }

  // A regular file read from elsewhere than its start (a script read part
  // of it first) is copied from there, as a pipe is; one open for writing
  // only fails when read, as a pipe would.
  Status OpenStandardInput(File& file, bool& inPlace) override {
    inPlace = false;
    struct stat info;
    if (::fstat(STDIN_FILENO, &info) != 0) return LastError();
    const int access = ::fcntl(STDIN_FILENO, F_GETFL);
    if (!S_ISREG(info.st_mode) || access < 0 || (access & O_ACCMODE) == O_WRONLY ||
        ::lseek(STDIN_FILENO, 0, SEEK_CUR) != 0) {
      return Status::Ok();
    }
    // A descriptor of its own, so that closing the package leaves standard
    // input open.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd < 0) return LastError();
    file = File(*this, fd);
    inPlace = true;
    return Status::Ok();
  }

  // Waits in poll, which a signal always cuts short, rather than in read,
  // which SA_RESTART resumes: Ctrl-C stops a run whose input does not come.
  Status ReadStandardInput(void* buffer, size_t count, size_t& got) override {
    got = 0;
    for (;;) {
      if (interruptSignal != 0) return Status::Failure(EINTR);
      struct pollfd input = {STDIN_FILENO, POLLIN, 0};
      if (::poll(&input, 1, -1) < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      const ssize_t read = ::read(STDIN_FILENO, buffer, Chunk(count));
      if (read < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        return LastError();
      }
      got = static_cast<size_t>(read);
      return Status::Ok();
    }
  }

  // O_TMPFILE where the file system has it; elsewhere a new name, removed
  // at once. Either way nothing is left behind, even after SIGKILL.
  Status CreateUnnamedTemporary(File& file) override {
    const char* variable = std::getenv("TMPDIR");
    const std::string directory = variable != nullptr && *variable != '\0' ? variable : "/tmp";
#ifdef O_TMPFILE
    const int unnamed =
        Adopt(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600));
    if (unnamed >= 0) {
      file = File(*this, unnamed);
      return Status::Ok();
    }
    // EISDIR: a kernel that takes O_TMPFILE for O_DIRECTORY alone.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastError();
#endif
    for (int attempt = 0;; ++attempt) {
      const std::string path = directory + "/" + TemporaryName("vorlex-", RandomBits());
      const int fd = Adopt(
          ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
      if (fd < 0 && (errno != EEXIST || attempt == 99)) return LastError();
      if (fd < 0) continue;
      File created(*this, fd);
      if (::unlink(path.c_str()) != 0) return LastError();
      file = std::move(created);
      return Status::Ok();
    }
  }

  Status Create(const Directory& directory, const std::string& name, File& file) override {
    struct stat info;
    if (::fstatat(Fd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(info.st_mode)) return Status::Failure(ELOOP);
      if (S_ISDIR(info.st_mode)) return Status::Failure(EISDIR);
      if (::unlinkat(Fd(directory), name.c_str(), 0) != 0 && errno != ENOENT) return LastError();
    }
    // Whatever appears at the name meanwhile is refused, never written into.
    return CreateNew(directory, name, file);
  }

  Status CreateTemporary(const Directory& directory, const std::string& prefix, File& file,
                         std::string& name) override {
    for (int attempt = 0;; ++attempt) {
      name = TemporaryName(prefix, RandomBits());
      const Status created = CreateNew(directory, name, file);
      if (created.ok() || created.code() != EEXIST || attempt == 99) return created;
    }
  }

  // Without O_EXCL, which would keep it from ever being linked.
  Status CreateUnnamedIn(const Directory& directory, File& file) override {
#ifdef O_TMPFILE
    const int fd = Adopt(::openat(Fd(directory), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (fd < 0) return LastError();
    file = File(*this, fd);
    return Status::Ok();
#else
    (void)directory;
    (void)file;
    return Status::Failure(EOPNOTSUPP);
#endif
  }

  Status ReadAt(const File& file, uint64_t offset, void* buffer, size_t count,
                size_t& got) override {
    auto* bytes = static_cast<char*>(buffer);
    got = 0;
    while (got < count) {
      const ssize_t read = ::pread(Fd(file), bytes + got, Chunk(count - got),
                                   static_cast<off_t>(offset + got));
      if (read < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (read == 0) break;  // end of file
      got += static_cast<size_t>(read);
    }
    return Status::Ok();
  }

  Status WriteAt(const File& file, uint64_t offset, const void* data, size_t count) override {
    const WritePiece piece[] = {{data, count}};
    return WritePiecesAt(file, offset, piece);
  }

  Status WritePiecesAt(const File& file, uint64_t offset,
                       std::span<const WritePiece> pieces) override {
    // Left to write: the pieces from first on, but the first's done bytes.
    size_t first = 0;
    size_t done = 0;
    while (first < pieces.size()) {
      std::array<iovec, 16> vectors;
      size_t count = 0;
      size_t wanted = 0;
      for (size_t i = first; i < pieces.size() && count < vectors.size(); ++i) {
        const size_t skip = i == first ? done : 0;
        vectors[count++] = {static_cast<char*>(const_cast<void*>(pieces[i].data)) + skip,
                            pieces[i].count - skip};
        wanted += pieces[i].count - skip;
      }
      const ssize_t put = ::pwritev(Fd(file), vectors.data(), static_cast<int>(count),
                                    static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return LastError();
      if (put == 0 && wanted != 0) return Status::Failure(EIO);
      size_t left = static_cast<size_t>(put);
      offset += left;
      while (first < pieces.size() && left >= pieces[first].count - done) {
        left -= pieces[first].count - done;
        ++first;
        done = 0;
      }
      done += left;
    }
    return Status::Ok();
  }

  // Linux's page cache keeps a file in folios of up to 64 KiB where writes
  // fill them whole, else page by page, which costs a third more (ext4).
  size_t WriteAlignment() override { return size_t{64} << 10; }

  Status Size(const File& file, uint64_t& size) override {
    struct stat info;
    if (::fstat(Fd(file), &info) != 0) return LastError();
    size = static_cast<uint64_t>(info.st_size);
    return Status::Ok();
  }

  Status Identify(const Handle& handle, FileIdentity& identity) override {
    struct stat info;
    if (::fstat(Fd(handle), &info) != 0) return LastError();
    identity = IdentityOf(info);
    return Status::Ok();
  }

  Status IdentifyIn(const Directory& directory, const std::string& name,
                    FileIdentity& identity) override {
    struct stat info;
    if (::fstatat(Fd(directory), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return LastError();
    }
    identity = IdentityOf(info);
    return Status::Ok();
  }

  PathKind Exists(const std::string& path, Links links) override {
    struct stat info;
    // lstat: a dangling link is still a name that mkdir would refuse.
    const int found =
        links == Links::kFollowed ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (found != 0) return PathKind::kNothing;
    return S_ISDIR(info.st_mode) ? PathKind::kDirectory : PathKind::kOther;
  }

  Status MakeDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0777) == 0 ? Status::Ok() : LastError();
  }

  Status DirectoryName(const std::string& path, std::string& name) override {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real) return LastError();
    struct stat info;
    if (::stat(real.get(), &info) != 0) return LastError();
    if (!S_ISDIR(info.st_mode)) return Status::Failure(ENOTDIR);
    const std::string_view full(real.get());
    name = std::string(full.substr(full.rfind('/') + 1));
    return Status::Ok();
  }

  Status OpenDirectory(const std::string& path, Directory& directory) override {
    const int fd =
        Adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd < 0) return LastError();
    directory = Directory(*this, fd);
    return Status::Ok();
  }

  Status Replace(const Directory& directory, const std::string& from,
                 const std::string& to) override {
    return ::renameat(Fd(directory), from.c_str(), Fd(directory), to.c_str()) == 0
               ? Status::Ok()
               : LastError();
  }

  Status Remove(const Directory& directory, const std::string& name) override {
    return ::unlinkat(Fd(directory), name.c_str(), 0) == 0 ? Status::Ok() : LastError();
  }

  // linkat never replaces a name: when one is taken, the file is linked
  // under a fresh temporary name and renamed over it, which leaves that
  // name only if the process dies between the two calls.
  Status LinkIn(const Directory& directory, const File& file, const std::string& name) override {
    Status linked = LinkAt(directory, file, name);
    if (linked.ok() || linked.code() != EEXIST) return linked;
    for (int attempt = 0;; ++attempt) {
      const std::string temporary = TemporaryName("vorlex-", RandomBits());
      linked = LinkAt(directory, file, temporary);
      if (!linked.ok() && linked.code() == EEXIST && attempt < 99) continue;
      if (!linked.ok()) return linked;
      if (::renameat(Fd(directory), temporary.c_str(), Fd(directory), name.c_str()) == 0) {
        return Status::Ok();
      }
      const Status renamed = LastError();
      (void)::unlinkat(Fd(directory), temporary.c_str(), 0);
      return renamed;
    }
  }

  // flock, not fcntl: its lock belongs to the open directory, so that
  // another open of it in this process is refused too, and it goes when
  // the directory closes, however the process ends.
  Status LockDirectory(const Directory& directory) override {
    while (::flock(Fd(directory), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return Status::Failure(EWOULDBLOCK);
      // A file system without locks (NFS without its lock service, some FUSE ones).
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return Status::Ok();
      return LastError();
    }
    return Status::Ok();
  }

  // A name with conversion options ("//TRANSLIT") is refused with the
  // unknown ones: the substitution rules here replace them.
  Status OpenConverter(const std::string& name,
                       std::unique_ptr<TextConverter>& converter) override {
    std::unique_ptr<TextConverter> opened =
        name.empty() ? IconvTextConverter::OfLocale() : IconvTextConverter::Named(name);
    if (!opened) return Status::Failure(EINVAL);
    converter = std::move(opened);
    return Status::Ok();
  }

  Status Allocate(size_t bytes, void*& block) override {
    block = std::malloc(bytes == 0 ? 1 : bytes);
    return block != nullptr ? Status::Ok() : Status::Failure(ENOMEM);
  }

  void Free(void* block) override { std::free(block); }

  Status WriteStandardOutput(const char* text, size_t count) override {
    return WriteLoop(STDOUT_FILENO, text, count);
  }

  Status WriteMessage(Stream stream, const char* text, size_t count) override {
    return WriteLoop(stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO, text, count);
  }

  bool IsTerminal(Stream stream) override {
    return ::isatty(stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
  }

  // Asked at each redraw rather than kept up to date from SIGWINCH: one
  // ioctl at most five times a second, and no handler to install.
  uint32_t TerminalColumns(Stream stream) override {
    struct winsize size = {};
    const int fd = stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
    return ::ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
  }

  // In the locale's set, which the terminal reads, not the one -e chose.
  std::vector<TerminalCharacter> TerminalCharacters(std::string_view text) override {
    return SplitForTerminal(text, LocaleCharsetName());
  }

  uint64_t Milliseconds() override {
    timespec now{};
    (void)::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  }

  std::string DescribeError(SystemError code) override {
    return std::strerror(static_cast<int>(code));
  }

  std::string SystemTextToUtf8(std::string_view text) override {
    const std::string locale = LocaleCharsetName();
    if (locale == "UTF-8") return Utf8WithEscapes(text);
    const iconv_t converter = iconv_open("UTF-8", locale.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return Utf8WithEscapes(text);
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    while (inLeft != 0) {
      char* next = buffer;
      size_t left = sizeof buffer;
      const size_t done = iconv(converter, &in, &inLeft, &next, &left);
      out.append(buffer, static_cast<size_t>(next - buffer));
      // A byte that does not decode, alone or at the end, is kept escaped.
      if (done == static_cast<size_t>(-1) && errno != E2BIG) {
        AppendEscapedByte(out, static_cast<unsigned char>(*in++));
        --inLeft;
      }
    }
    iconv_close(converter);
    return out;
  }

  uint32_t ProcessorCount() override {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    const int count = CPU_COUNT(&allowed);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
  }

  std::string EnvironmentVariable(const char* name) override {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
  }

 private:
  // Linux closes the descriptor even when close reports an error, so it is
  // never retried; EINTR there means only that the report was cut short.
  Status Close(intptr_t id) override {
    if (::close(static_cast<int>(id)) != 0 && errno != EINTR) return LastError();
    return Status::Ok();
  }

  static int Fd(const Handle& handle) { return static_cast<int>(handle.id()); }

  static FileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  }

  // Through /proc, which anyone may; the descriptor itself (AT_EMPTY_PATH)
  // needs a privilege, and is tried only where /proc is not mounted.
  Status LinkAt(const Directory& directory, const File& file, const std::string& name) {
    const std::string path = "/proc/self/fd/" + std::to_string(Fd(file));
    if (::linkat(AT_FDCWD, path.c_str(), Fd(directory), name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return Status::Ok();
    }
    const Status failed = LastError();
#ifdef AT_EMPTY_PATH
    if (failed.code() != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return failed;
    return ::linkat(Fd(file), "", Fd(directory), name.c_str(), AT_EMPTY_PATH) == 0 ? Status::Ok()
                                                                                    : LastError();
#else
    return failed;
#endif
  }

  Status CreateNew(const Directory& directory, const std::string& name, File& file) {
    const int fd = Adopt(::openat(Fd(directory), name.c_str(),
                                  O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd < 0) return LastError();
    file = File(*this, fd);
    return Status::Ok();
  }

  // Where the kernel has no randomness yet (early boot), the process and a
  // count still keep two runs' names apart.
  static uint64_t RandomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
      static std::atomic<uint64_t> counter = 0;  // instances may run side by side
      bits = (static_cast<uint64_t>(::getpid()) << 32) ^ ++counter;
    }
    return bits;
  }

  // A descriptor that lands on a closed standard stream (0 to 2) is moved
  // up, so that console output can never end up in an output file.
  static int Adopt(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
  }

  int InterruptSignal() override { return interruptSignal; }

  // Non-blocking, so that opening a FIFO cannot wait for a writer; anything
  // but a regular file is refused, since it cannot be read by offset.
  Status OpenRegular(const std::string& path, int access, File& file) {
    const int flags = access | O_CLOEXEC | O_NONBLOCK;
    const int fd = Adopt(::open(path.c_str(), flags));
    if (fd < 0) return LastError();
    File opened(*this, fd);
    struct stat info;
    if (::fstat(fd, &info) != 0) return LastError();
    if (S_ISDIR(info.st_mode)) return Status::Failure(EISDIR);
    if (!S_ISREG(info.st_mode)) return Status::Failure(ESPIPE);
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return LastError();
    file = std::move(opened);
    return Status::Ok();
  }
};

}  // namespace

Platform& SystemPlatform() {
  // Never destroyed: a library call still running on another thread when the
  // process exits (a Python daemon thread's) goes on using it.
  static PosixPlatform* const platform = new PosixPlatform;
  return *platform;
}

void PrepareProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A signal the caller ignores (nohup) stays ignored; one it left blocked
  // is let through, so that the run can always be stopped.
  sigset_t handled;
  sigemptyset(&handled);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous = {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(signal, &action, nullptr) == 0) sigaddset(&handled, signal);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &handled, nullptr);
  std::setlocale(LC_CTYPE, "");
}

SystemError NotSeekableError() { return ESPIPE; }

SystemError DirectoryInUseError() { return EWOULDBLOCK; }

bool RawCommandLine(std::string&) { return false; }

size_t PathLength(std::string_view path) { return path.size(); }

bool IsPathSeparator(char c) { return c == '/'; }

char PathSeparator() { return '/'; }

bool IsClosedPipe(SystemError code) { return code == EPIPE; }

bool NamesAreUtf8() { return false; }

std::string SystemLibraryVersions() { return "ICU " U_ICU_VERSION "\n"; }

}  // namespace vorlex
