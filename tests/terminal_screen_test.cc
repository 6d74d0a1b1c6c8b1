// The progress display as a terminal emulator shows it: the built binary
// runs in tmux at 40, 80 and 200 columns over packages named in ASCII, in
// Japanese and Korean (two cells a character) and with combining marks
// (none), and once it has ended the screen holds its messages alone. A line
// that wrapped, or was measured in characters rather than cells, leaves
// rows of bars behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "example_package.h"
#include "package_writer.h"
#include "run_binary.h"

namespace vorlex::testing {
namespace {

// What command prints on standard output.
std::string Captured(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The screen's lines, wrapped ones joined, without trailing blanks and
// without the empty ones.
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < screen.size()) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(at, end - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TEST(TerminalScreen, NothingOfTheProgressIsLeftBehind) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TemporaryDirectory temp;
  const std::vector<std::string> stems = {
      "words",
      "collection-of-dictionaries-" + std::string(90, 'x'),
      Repeated("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe8\xbe\x9e\xe6\x9b\xb8", 12),
      Repeated("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4", 20),
      Repeated("e\xcc\x81o\xcc\x88\xcc\xa3", 30),
  };
  const std::string package = AsString(MakeExamplePackage().built.bytes);
  std::string names;
  std::vector<std::string> expected;
  for (const std::string& stem : stems) {
    WriteFileBytes(temp.path() / (stem + ".dic"), package);
    names += " '" + stem + ".dic'";
    expected.push_back(stem + ".dic: extracted to out/" + stem);
  }
  expected.push_back("status 0");
  WriteFileBytes(temp.path() / "run.sh",
                 "cd '" + temp.path().string() + "' && rm -rf out && LC_ALL=C.UTF-8 '" +
                     VORLEX_BINARY + "' --progress -d out" + names + "; echo status $?\n");

  for (const int columns : {40, 80, 200}) {
    SCOPED_TRACE(columns);
    // A server of its own for each width: one just told to end may still be
    // going when the next session starts.
    const std::string tmux = "LC_ALL=C.UTF-8 tmux -f /dev/null -L vorlex-test-" +
                             std::to_string(::getpid()) + "-" + std::to_string(columns);
    ASSERT_EQ(std::system((tmux + " new-session -d -s screen -x " + std::to_string(columns) +
                           " -y 60 \"sh '" + (temp.path() / "run.sh").string() +
                           "'; sleep 60\"")
                              .c_str()),
              0);
    std::string screen;
    for (int wait = 0; wait < 200 && screen.find("status ") == std::string::npos; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Captured(tmux + " capture-pane -p -J -t screen");
    }
    (void)std::system((tmux + " kill-server").c_str());
    EXPECT_EQ(Lines(screen), expected) << screen;
  }
}

}  // namespace
}  // namespace vorlex::testing
