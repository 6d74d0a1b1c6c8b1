// Output directories in memory: a "." or ".." at the end of one names the
// files after the directory it stands for, and -d makes its missing parents.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "example_package.h"
#include "expect_released.h"
#include "expected_output.h"
#include "memory_run.h"

namespace vorlex::testing {
namespace {

using Op = MemoryPlatform::Op;

// The example package as /t2/w.dic, beside an empty /t2/sub; relative paths
// start at the root.
void AddTree(MemoryPlatform& platform, const ExamplePackage& example) {
  // The directory and the package have different names on purpose: files called t2.* show that the
  // stem came from the directory, where w.* would mean it came from w.dic.
  platform.AddDirectory("t2");
  platform.AddDirectory("t2/sub");
  platform.AddFile("t2/w.dic", example.built.bytes);
}

// For "t2/sub/.." the path stands for /t2, whose last component becomes the stem, so the XML file
// is /t2/t2.xml. A directory that doesn't exist can't be resolved this way, so "none/." fails
// instead of being made.
TEST(OutputDirectories, ADotNamesTheFilesAfterTheDirectoryItStandsFor) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    // Absolute, although the arguments are relative, because it is compared with the paths that
    // Files() lists.
    std::string files;   // the directory and stem written to, or "" for none
    std::string errors;  // standard error in the options form
    // Set only in the last row, where /t2 exists but asking for its name fails.
    std::optional<Op> failing = std::nullopt;
  };
  const Case cases[] = {
      {"dot", {"-q", "-f", "t2/w.dic", "t2/."}, 0, "/t2/t2", ""},
      {"dot dot", {"-q", "-f", "t2/w.dic", "t2/sub/.."}, 0, "/t2/t2", ""},
      {"dot and separators", {"-q", "-f", "t2/w.dic", "t2/sub/.//"}, 0, "/t2/sub/sub", ""},
      {"dot dot to a dot", {"-q", "-f", "t2/w.dic", "t2/sub/../."}, 0, "/t2/t2", ""},
      // A root has no name to give the files.
      {"the root", {"-q", "-f", "t2/w.dic", "/"}, 1, "",
       "vorlex: t2/w.dic: /: Output name is too long\n"},
      {"dot dot to the root", {"-q", "-f", "t2/w.dic", "t2/.."}, 1, "",
       "vorlex: t2/w.dic: t2/..: Output name is too long\n"},
      {"no directory there", {"-q", "-f", "t2/w.dic", "none/."}, 1, "",
       "vorlex: t2/w.dic: none/.: Cannot create directory (No such file or directory)\n"},
      {"its name not to be had", {"-q", "-f", "t2/w.dic", "t2/."}, 1, "",
       "vorlex: t2/w.dic: t2/.: Cannot create directory (Permission denied)\n", Op::kDirectoryName},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    AddTree(platform, example);
    if (c.failing) platform.Fail({*c.failing});
    EXPECT_EQ(RunInMemory(platform, c.arguments), c.status);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    // The package itself always remains. In a failing row it must be the only file, which shows
    // that nothing was left half written.
    std::vector<std::string> expected = {"/t2/w.dic"};
    if (!c.files.empty()) {
      for (const char* suffix : {".da0", ".da1", ".da2", ".da3", ".xml"}) {
        expected.push_back(c.files + suffix);
      }
      // The comparison below depends on order, and the package was put in first although
      // "/t2/t2.da0" sorts before "/t2/w.dic".
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(platform.FileText(c.files + ".da3"), example.wordsUtf8);
    }
    EXPECT_EQ(platform.Files(), expected);
    ExpectReleased(platform);
  }
}

// The classic form never takes an existing directory, "." included, and
// says so as it always has.
TEST(OutputDirectories, TheClassicFormRefusesADotAsAnExistingDirectory) {
  const ExamplePackage example = MakeExamplePackage();
  // Both paths stand for /t2, and the options form above accepts the same two with -f.
  for (const char* directory : {"t2/.", "t2/sub/.."}) {
    SCOPED_TRACE(directory);
    MemoryPlatform platform;
    AddTree(platform, example);
    EXPECT_EQ(RunInMemory(platform, {"t2/w.dic", directory}), 1);
    // The classic form reports the refusal on standard output, after the banner and the first
    // progress, so the full text is compared.
    EXPECT_EQ(platform.Output(), kBannerText + ProgressTo(1) + "\nERROR: Directory already exists!\n");
    EXPECT_EQ(platform.Files(), std::vector<std::string>{"/t2/w.dic"});
  }
}

// For "a/b/c" and w.dic the run makes /a, /a/b and /a/b/c in turn, then w inside the last for the
// package. An error names the parent that stopped it, as typed and without the package name.
TEST(OutputDirectories, DashDMakesTheMissingParentsInTurn) {
  struct Case {
    const char* name;
    std::string directory;
    std::function<void(MemoryPlatform&)> setUp;
    int status;
    std::string errors;
    // In a row with status 0 the last entry must be the package's own directory, because the check
    // of w.da3 below builds its path from it.
    std::vector<std::string> made;     // directories there afterwards
    std::vector<std::string> notMade;  // and not
    std::optional<MemoryPlatform::Fault> fault = std::nullopt;
  };
  // Rows without preparation still need a callable, since calling an empty std::function throws.
  const auto nothing = [](MemoryPlatform&) {};
  const Case cases[] = {
      {"none there", "a/b/c", nothing, 0, "", {"/a", "/a/b", "/a/b/c/w"}, {}},
      {"some there", "a/b/c/", [](MemoryPlatform& p) { p.AddDirectory("a"); }, 0, "",
       {"/a/b/c/w"}, {}},
      {"all there", "a/b", [](MemoryPlatform& p) { p.AddDirectory("a/b"); }, 0, "",
       {"/a/b/w"}, {}},
      {"from the root", "/a/b", nothing, 0, "", {"/a/b/w"}, {}},
      {"doubled separators and dots", "a//b/./c/../d", nothing, 0, "",
       {"/a/b/c", "/a/b/d/w"}, {}},
      {"a file for the first", "a/b/c", [](MemoryPlatform& p) { p.AddFile("a", {}); }, 1,
       "vorlex: a: Output path is not a directory\n", {}, {"/a/b"}},
      {"a file in the middle", "a/b/c",
       [](MemoryPlatform& p) {
         // Here the first parent is fine and the second is a file, so the message must name a/b,
         // not a.
         p.AddDirectory("a");
         p.AddFile("a/b", {});
       },
       1, "vorlex: a/b: Output path is not a directory\n", {}, {"/a/b/c"}},
      {"a file for the last", "a/b/c", [](MemoryPlatform& p) { p.AddFile("a/b/c", {}); }, 1,
       "vorlex: a/b/c: Output path is not a directory\n", {}, {}},
      {"a parent not to be made", "a/b/c", nothing, 1,
       "vorlex: a/b: Cannot create directory (Permission denied)\n", {"/a"}, {"/a/b"},
       MemoryPlatform::Fault{Op::kMakeDirectory, "/a/b"}},
  };
  const ExamplePackage example = MakeExamplePackage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform platform;
    platform.AddFile("w.dic", example.built.bytes);
    c.setUp(platform);
    if (c.fault) platform.Fail(*c.fault);
    EXPECT_EQ(RunInMemory(platform, {"-q", "-d", c.directory, "w.dic"}), c.status);
    EXPECT_EQ(platform.ErrorOutput(), c.errors);
    // In "a//b/./c/../d" the directory c is expected too, although the path leaves it again at
    // once.
    for (const std::string& made : c.made) EXPECT_TRUE(platform.HasDirectory(made)) << made;
    for (const std::string& notMade : c.notMade) {
      EXPECT_FALSE(platform.HasDirectory(notMade)) << notMade;
    }
    // A failing row may have an empty list, on which back() would be undefined.
    if (c.status == 0) {
      EXPECT_EQ(platform.FileText(c.made.back() + "/w.da3"), example.wordsUtf8);
    }
    ExpectReleased(platform);
  }
}

}  // namespace
}  // namespace vorlex::testing
