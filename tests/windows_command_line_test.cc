// How vorlex.exe splits the raw command line that Windows hands it: the
// cases that only a raw command line can show, each started under wine with
// exactly the line given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "example_package.h"
#include "expected_output.h"
#include "run_binary.h"

#if defined(VORLEX_WINDOWS_EXE) && defined(VORLEX_WINDOWS_LAUNCHER)

namespace vorlex::testing {
namespace {

namespace fs = std::filesystem;

// Each case runs in a directory of its own, where the launcher starts the program with the case's
// line, and the exit code, the output and the first file written show how the line was split.
TEST(WindowsCommandLine, SplitsTheRawLineByItsOwnRules) {
  std::string manyArguments = "vorlex.exe words.dic out";
  // With words.dic and out already there, a3 to a200 bring the arguments to 200.
  for (int i = 3; i <= 200; ++i) manyArguments += " a" + std::to_string(i);
  struct Case {
    const char* name;
    // Given to the launcher apart from the line, so a badly quoted program name in the line cannot
    // change which executable starts.
    std::string program;  // the executable, relative to the test directory
    std::string line;
    int status;
    std::string directory;  // made by the run; empty: none
  };
  // Where a directory is expected, its name shows the split: "words.dic"out must give two
  // arguments, or nothing would be written to out.
  const Case cases[] = {
      {"quoted program name with a space", "my tools/vorlex.exe",
       "\"my tools\\vorlex.exe\" words.dic", 0, "words"},
      {"quoted argument with a space", "vorlex.exe", "vorlex.exe \"my words.dic\"", 0,
       "my words"},
      {"unclosed quote takes the rest", "vorlex.exe", "vorlex.exe \"my words.dic", 0,
       "my words"},
      {"tabs separate", "vorlex.exe", "vorlex.exe\twords.dic\tout\t/raw", 0, "out"},
      {"no joining after a closing quote", "vorlex.exe", "vorlex.exe \"words.dic\"out", 0,
       "out"},
      {"quoted program and argument in Cyrillic", "мои программы/vorlex.exe",
       "\"мои программы\\vorlex.exe\" \"Мой словарь.dic\"", 0, "Мой словарь"},
      {"CJK and emoji between tabs", "vorlex.exe", "vorlex.exe\t日本語.dic\t\"📚 出力\"", 0,
       "📚 出力"},
      {"unclosed quote around the program name", "vorlex.exe", "\"vorlex.exe words.dic", 2, ""},
      {"200 arguments", "vorlex.exe", manyArguments, 2, ""},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh directory each time, so that files left by one case cannot satisfy the next.
    TemporaryDirectory temp;
    // For a plain vorlex.exe the parent is the test directory itself, and nothing needs to be
    // made.
    fs::create_directories((temp.path() / c.program).parent_path());
    fs::copy_file(VORLEX_WINDOWS_EXE, temp.path() / c.program);
    fs::copy_file(VORLEX_WINDOWS_LAUNCHER, temp.path() / "launch.exe");
    const std::string package(example.built.bytes.begin(), example.built.bytes.end());
    WriteFileBytes(temp.path() / "words.dic", package);
    // The same package under every name in every case, so that only the splitting decides which
    // one is opened.
    for (const char* name : {"my words.dic", "Мой словарь.dic", "日本語.dic"}) {
      WriteFileBytes(temp.path() / name, package);
    }

    std::string program = c.program;
    std::replace(program.begin(), program.end(), '/', '\\');
    // The line travels in the environment because passing it as an argument would subject it to
    // another round of quoting.
    const BinaryRun run = RunUnderWine("launch.exe", {program}, temp.path(),
                                       {.environment = {{"VORLEX_COMMAND_LINE", c.line}}});
    EXPECT_EQ(run.status, c.status);
    // Status 2 goes with the banner and the usage text, 0 with a completed run.
    EXPECT_EQ(run.output, c.status == 2 ? kBannerText + kUsageText : kCompletedRun);
    if (!c.directory.empty()) {
      // The files take the name of their directory: out holds out.da0.
      const std::string base = fs::path(c.directory).filename().string();
      EXPECT_TRUE(fs::exists(temp.path() / c.directory / (base + ".da0"))) << c.directory;
    }
  }
}

}  // namespace
}  // namespace vorlex::testing

#endif
