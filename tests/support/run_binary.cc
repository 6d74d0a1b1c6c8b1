/*
 * Starts a program in a child process, feeds its standard input and collects its output, exit
 * status and peak memory. RunBinary does this for both runners: Native passes the built binary
 * straight to it, while Wine first prepares a prefix and then runs the Windows program through the
 * wine command. The rest supports the comparisons tests make on such runs: temporary directories,
 * whole-file reads and writes, and the expected text in the character set the chosen runner uses.
 */
#include "run_binary.h"

#include "package_writer.h"
#include "system/posix/iconv_converter.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <mutex>
#include <sstream>

namespace vorlex::testing {

BinaryRun RunBinary(const std::string& binary,
                    const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory,
                    const RunOptions& options) {
  BinaryRun run;
  int pipeEnds[2];
  int errorEnds[2];
  // A failed pipe returns the default result, whose status of -1 is also what a child killed by a
  // signal gives.
  if (::pipe(pipeEnds) != 0) return run;
  if (::pipe(errorEnds) != 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return run;
  }
  // The child gets the terminal's other side from the start, so that the
  // master never reads as hung up before the child has it.
  // The pipe to standard input, written as the child reads it; a child
  // that exits first leaves the rest unwritten (EPIPE, not SIGPIPE).
  int inputEnds[2] = {-1, -1};
  // The ignored SIGPIPE applies to the whole test process from here on, and the child inherits it
  // through fork and exec.
  if (options.input) {
    ::signal(SIGPIPE, SIG_IGN);
    if (::pipe(inputEnds) != 0) std::abort();
  }
  int terminal = -1;
  int terminalSide = -1;
  if (options.terminal) {
    char name[64];
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0 ||
        ::ptsname_r(terminal, name, sizeof name) != 0 ||
        (terminalSide = ::open(name, O_RDWR | O_NOCTTY)) < 0) {
      std::abort();
    }
  }
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(options.discardOutput ? null : terminalSide >= 0 ? terminalSide : pipeEnds[1],
           STDOUT_FILENO);
    ::dup2(options.discardOutput ? null : terminalSide >= 0 ? terminalSide : errorEnds[1],
           STDERR_FILENO);
    // Comes before the input file is opened and before execv, so relative paths for either are
    // looked up in directory. Failures leave through _exit, which skips the exit handlers and
    // static destructors copied from the test process, Wine's among them. The caller sees 126 or
    // 127 as an ordinary exit status.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const int input = options.input                ? inputEnds[0]
                      : !options.inputFile.empty() ? ::open(options.inputFile.c_str(), O_RDONLY)
                                                   : null;
    if (input < 0) ::_exit(127);
    ::dup2(input, STDIN_FILENO);
    // The copies made by dup2 stay open. The child must not keep the write end of its own input
    // pipe, or it would never read an end of file there.
    for (int end : {pipeEnds[0], pipeEnds[1], errorEnds[0], errorEnds[1], terminal, terminalSide,
                    inputEnds[0], inputEnds[1]}) {
      if (end >= 0) ::close(end);
    }
    ::setenv("LC_ALL", options.locale.c_str(), 1);
    // Set after LC_ALL and in order, so an entry here can replace the locale, and the last of
    // several entries with one name wins.
    for (const auto& [name, value] : options.environment) ::setenv(name.c_str(), value.c_str(), 1);
    if (options.fileSizeLimit != 0) {
      const struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
      ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    // The groups have to go first: after setuid the process no longer has the right to change
    // them.
    if (options.unprivileged && ::geteuid() == 0) {
      const uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
        ::_exit(126);
      }
    }
    // fork gives the child an empty set of pending signals, so the signal is raised here and not
    // in the parent. Both the blocked mask and the pending signal survive execv.
    if (options.pendingSignal != 0) {
      sigset_t blocked;
      sigemptyset(&blocked);
      sigaddset(&blocked, options.pendingSignal);
      ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
      ::raise(options.pendingSignal);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  ::close(errorEnds[1]);
  // With a non-blocking write end, a child that is slow to read its input cannot stall the loop
  // below, which must keep emptying the child's output.
  if (inputEnds[0] >= 0) {
    ::close(inputEnds[0]);
    ::fcntl(inputEnds[1], F_SETFL, O_NONBLOCK);
  }
  size_t inputWritten = 0;
  if (terminal >= 0) {
    ::close(terminalSide);
    ::close(pipeEnds[0]);
    // The terminal's master takes the place of the output pipe, so the loop reads both alike and
    // closes whichever it has.
    pipeEnds[0] = terminal;
  }
  // Both at once, so that neither pipe fills up while the other is read.
  // Once the child has exited, what it wrote is drained and reading stops:
  // a background process it left (wine's) may hold the pipes open. A
  // terminal is read until every process has let go of it (wine's console
  // writes for the child), or for 5 seconds more at most.
  struct pollfd ends[3] = {
      {pipeEnds[0], POLLIN, 0}, {errorEnds[0], POLLIN, 0}, {inputEnds[1], POLLOUT, 0}};
  std::string* into[2] = {&run.output, &run.errors};
  int waitStatus = 0;
  struct rusage usage = {};
  bool exited = false;
  int quietPolls = 0;
  char buffer[4096];
  for (;;) {
    // While the child runs, the 50 ms limit bounds how late its exit is noticed. After the exit, a
    // pipe is only polled for what is already there, while a terminal gets 100 rounds without
    // data, 50 ms each, which makes the 5 seconds.
    const int ready = ::poll(ends, 3, exited && terminal < 0 ? 0 : 50);
    if (ready < 0 && errno != EINTR) break;
    // A closed reader also sets revents, and the write then fails and ends the input. Empty input
    // writes 0 bytes and closes the pipe in the first round, so the child sees an end of file.
    if (ready > 0 && ends[2].fd >= 0 && ends[2].revents != 0) {
      const ssize_t put = ::write(ends[2].fd, options.input->data() + inputWritten,
                                  options.input->size() - inputWritten);
      if (put > 0) inputWritten += static_cast<size_t>(put);
      if ((put < 0 && errno != EAGAIN && errno != EINTR) ||
          inputWritten == options.input->size()) {
        ::close(ends[2].fd);
        // poll skips entries with a negative descriptor, and the clean-up after the loop leaves
        // them alone too.
        ends[2].fd = -1;
      }
    }
    bool read = false;
    for (int i = 0; i < 2 && ready > 0; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<size_t>(got));
        // On Linux, reading a terminal's master fails with EIO once the other side is closed
        // everywhere, so errors other than EINTR count as the end, just like 0 bytes.
        read = true;
      } else if (got == 0 || errno != EINTR) {
        ::close(ends[i].fd);
        ends[i].fd = -1;
      }
    }
    if (ends[0].fd < 0 && ends[1].fd < 0) break;
    // The exit is only noted after this test, so at least one more round of reading follows it and
    // picks up the child's last output.
    if (exited && !read && (terminal < 0 || ++quietPolls == 100)) break;
    if (!exited) exited = ::wait4(child, &waitStatus, WNOHANG, &usage) == child;
  }
  for (const struct pollfd& end : ends) {
    if (end.fd >= 0) ::close(end.fd);
  }
  // Reached with the child unreaped when both outputs closed before it exited, as with
  // discardOutput. If the loop has already collected it, a second wait would find no child.
  if (!exited) ::wait4(child, &waitStatus, 0, &usage);
  // Linux reports ru_maxrss in KiB.
  run.peakKiB = usage.ru_maxrss;
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return run;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vorlex-test-XXXXXX").string();
  // mkdtemp creates the directory and writes its name over the X characters in pattern.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The overload with an error code does not throw, which matters in a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // A directory that cannot be opened gives an empty list, the same as one without such files.
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) names.push_back(name);
  }
  return names;
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, so the result does not tell it from an
  // empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MaskErrorCodes(const std::string& output) {
  // The optional minus sign covers negative codes: "ERROR=-5" and "ERROR=1223" both become
  // "ERROR=#".
  static const std::regex kCode("ERROR=-?[0-9]+");
  return std::regex_replace(output, kCode, "ERROR=#");
}

}  // namespace vorlex::testing

namespace vorlex::testing {
namespace {

class Native final : public VorlexRunner {
 public:
  const char* name() const override { return "native"; }
  bool windows() const override { return false; }
  BinaryRun Run(const std::vector<std::string>& arguments,
                const std::filesystem::path& directory,
                const RunOptions& options) const override {
    return RunBinary(VORLEX_BINARY, arguments, directory, options);
  }
};

#ifdef VORLEX_WINDOWS_EXE
// Runs under wine in the prefix that VORLEX_WINEPREFIX names (the test script
// makes one for the whole run), or else in one of its own, made on first use
// (wineboot before any run, so that no background process keeps a captured
// output open) and shut down at exit.
class Wine final : public VorlexRunner {
 public:
  ~Wine() override {
    // Still false if no run ever took place, so there is nothing to stop or delete. A prefix from
    // VORLEX_WINEPREFIX is left to whoever made it.
    if (!ownPrefix_) return;
    // The server is stopped before its prefix is removed, so that its processes do not write there
    // during the removal.
    Tool("/usr/bin/wineserver", {"-k"});
    std::error_code ignored;
    std::filesystem::remove_all(prefix_, ignored);
  }
  const char* name() const override { return "wine"; }
  bool windows() const override { return true; }
  BinaryRun Run(const std::vector<std::string>& arguments,
                const std::filesystem::path& directory,
                const RunOptions& options) const override {
    return RunExe(VORLEX_WINDOWS_EXE, arguments, directory, options);
  }
  BinaryRun RunExe(const std::string& exe, const std::vector<std::string>& arguments,
                   const std::filesystem::path& directory, RunOptions options) const {
    // Every run passes through here, and only the first one prepares; concurrent first runs wait
    // until that is done.
    std::call_once(prepared_, [this] { Prepare(); });
    std::vector<std::string> command = {exe};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // Wine's own variables go last, so they win over entries of the same name from the caller.
    // options is taken by value, which keeps this change from the caller.
    options.environment.insert(options.environment.end(), environment_.begin(),
                               environment_.end());
    return RunBinary("/usr/bin/wine", command, directory, options);
  }

 private:
  void Prepare() const {
    const char* shared = std::getenv("VORLEX_WINEPREFIX");
    if (shared != nullptr && *shared != 0) {
      prefix_ = shared;
    } else {
      char pattern[] = "/tmp/vorlex-wine-XXXXXX";
      if (::mkdtemp(pattern) == nullptr) std::abort();
      prefix_ = pattern;
      ownPrefix_ = true;
    }
    // Must be filled before the Tool calls below, which pass it on; without it they would work on
    // the user's default prefix.
    environment_ = {{"WINEPREFIX", prefix_},
                    {"WINEDEBUG", "-all"},
                    {"WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d"},
                    {"LANG", "C.UTF-8"}};
    if (ownPrefix_) {
      // Started as persistent, the server stays up between runs until the destructor stops it.
      Tool("/usr/bin/wineserver", {"-p"});
      Tool("/usr/bin/wineboot", {"-i"});
    }
  }
  void Tool(const char* tool, const std::vector<std::string>& arguments) const {
    RunBinary(tool, arguments, "/tmp", {.discardOutput = true, .environment = environment_});
  }

  // These are mutable because Run is const and the first run fills them in. After Prepare they are
  // only read.
  mutable std::once_flag prepared_;
  mutable std::string prefix_;
  mutable bool ownPrefix_ = false;
  mutable std::vector<std::pair<std::string, std::string>> environment_;
};
#endif

}  // namespace

std::string Encoded(const VorlexRunner& runner, const std::u16string& text) {
  if (!runner.windows()) return Utf8(text);
  static IconvConverter cp1252("windows-1252");
  std::string out(3 * text.size() + 1, '\0');
  const Bytes bytes = Utf16Le(text);
  // The input length is given in UTF-16 units, half the number of bytes, and the returned length
  // trims the buffer.
  out.resize(static_cast<size_t>(cp1252.Convert(bytes.data(), static_cast<int>(text.size()),
                                                out.data(), static_cast<int>(out.size()))));
  return out;
}

std::string CharsetIn(const VorlexRunner& runner, const std::string& locale) {
  if (runner.windows()) {
    if (locale.starts_with("ru_")) return "CP1251";
    if (locale.starts_with("ja_")) return "CP932";
    return "CP1252";
  }
  // Looks the locale up without switching the test process to it.
  const locale_t handle = ::newlocale(LC_CTYPE_MASK, locale.c_str(), nullptr);
  if (handle == nullptr) return "<no locale " + locale + ">";
  // Copied into a string before freelocale, which may invalidate the text that nl_langinfo_l
  // returned.
  const std::string charset = ::nl_langinfo_l(CODESET, handle);
  ::freelocale(handle);
  return charset;
}

std::string Encoded(const VorlexRunner& runner, const std::u16string& text,
                    const std::string& locale) {
  const std::string charset = CharsetIn(runner, locale);
  const iconv_t cd = ::iconv_open(charset.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no converter for " + charset + ">";
  Bytes bytes = Utf16Le(text);
  // Four bytes per UTF-16 unit leave room to spare for UTF-8, which needs at most three.
  std::string out(4 * text.size() + 4, '\0');
  char* in = reinterpret_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* next = out.data();
  size_t left = out.size();
  const bool done = ::iconv(cd, &in, &inLeft, &next, &left) != static_cast<size_t>(-1);
  ::iconv_close(cd);
  if (!done) return "<not " + charset + ">";
  // iconv has counted left down by the bytes it wrote, so the difference is the length of the
  // result.
  out.resize(out.size() - left);
  return out;
}

const VorlexRunner& NativeRunner() {
  static const Native native;
  return native;
}

const VorlexRunner* WineRunner() {
#ifdef VORLEX_WINDOWS_EXE
  // Built on the first call, but wine itself starts only with the first run. As a static it is
  // destroyed at exit, which is when its own prefix is cleaned up.
  static const Wine wine;
  return &wine;
#else
  return nullptr;
#endif
}

BinaryRun RunUnderWine(const std::string& exe, const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const RunOptions& options) {
#ifdef VORLEX_WINDOWS_EXE
  // The cast holds because in this configuration WineRunner returns nothing but a Wine.
  return static_cast<const Wine*>(WineRunner())->RunExe(exe, arguments, directory, options);
#else
  (void)exe, (void)arguments, (void)directory, (void)options;
  return {};
#endif
}

std::vector<const VorlexRunner*> AllRunners() {
  std::vector<const VorlexRunner*> runners = {&NativeRunner()};
  if (const VorlexRunner* wine = WineRunner()) runners.push_back(wine);
  return runners;
}

}  // namespace vorlex::testing
