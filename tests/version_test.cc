// The --version text: the project's version and the libraries built in.
#include "engine/version.h"
#include "vorlex/vorlex.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vorlex {
namespace {

// Splits the text into lines and compares the first exactly, the others as patterns, since the
// libraries' versions depend on what the build found.
TEST(VersionText, NamesTheProjectVersionAndTheLibraries) {
  std::istringstream text(VersionText());
  std::vector<std::string> lines;
  // getline gives the same lines with or without a final line break, so the end of the text is
  // checked separately below.
  for (std::string line; std::getline(text, line);) lines.push_back(line);

  std::vector<std::string> expected = {
      "vorlex " VORLEX_PROJECT_VERSION,
      VORLEX_INFLATE_LIBRARY " [0-9]+(\\.[0-9]+)+",
  };
#ifndef _WIN32
  expected.push_back("ICU [0-9]+(\\.[0-9]+)+");
#endif
  // Must stop the test on a mismatch, because the checks below index both lists.
  ASSERT_EQ(lines.size(), expected.size()) << VersionText();
  EXPECT_EQ(lines[0], expected[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    // regex_match needs the whole line to fit, with at least one dot in the version: 1.3 passes,
    // 13 does not.
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];
  }
  EXPECT_TRUE(VersionText().ends_with("\n"));
}

// The header's macros, the library's Version() and the project's version
// are one version.
TEST(LibraryVersion, MacrosAndVersionAgreeWithTheProject) {
  const std::string macros = std::to_string(VORLEX_VERSION_MAJOR) + "." +
                             std::to_string(VORLEX_VERSION_MINOR) + "." +
                             std::to_string(VORLEX_VERSION_PATCH);
  EXPECT_EQ(macros, VORLEX_PROJECT_VERSION);
  EXPECT_STREQ(VORLEX_VERSION_STRING, VORLEX_PROJECT_VERSION);
  EXPECT_STREQ(Version(), VORLEX_PROJECT_VERSION);
  // Two decimal places each for minor and patch: 1.2.3 gives 10203.
  EXPECT_EQ(VORLEX_VERSION_NUMBER,
            VORLEX_VERSION_MAJOR * 10000 + VORLEX_VERSION_MINOR * 100 + VORLEX_VERSION_PATCH);
}

}  // namespace
}  // namespace vorlex
