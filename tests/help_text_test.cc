// The help text against the options the parser knows.
#include "console/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "option_synopsis.h"

namespace vorlex {
namespace {

// Checks the help text against the tables of options and pipe parts, so an entry added there
// without its place in the help fails here. Two helpers search the text, one for a line with a
// given start and one for a name standing as a word. The first test walks both tables with them;
// the second checks the line width and the closing line break.
bool HasLineStarting(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

// word with a blank before it and a blank or comma after it.
bool HasWord(const std::string& text, std::string_view word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    // The bounds are tested first so that both neighbours can be read. A name at the very start or
    // end of the text does not count.
    if (at > 0 && text[at - 1] == ' ' && end < text.size() &&
        (text[end] == ' ' || text[end] == ',')) {
      return true;
    }
  }
  return false;
}

TEST(HelpText, DescribesEveryOptionAndPipePart) {
  const std::string help = kHelpText;
  for (const OptionSpelling& option : kOptionSpellings) {
    // Without a short name the indent is 6 instead of 2, the 4 columns that a short name, comma
    // and blank take, so long names line up.
    const std::string start =
        (option.shortName != '\0' ? "  " : "      ") + testing::OptionSynopsis(option);
    SCOPED_TRACE(start);
    // A longer name that merely begins with this one must not count.
    EXPECT_TRUE(HasLineStarting(help, start + " ") || HasLineStarting(help, start + ","));
  }
  EXPECT_TRUE(HasLineStarting(help, "  -h, --help, " + std::string(kHelpSwitch) + " "));
  EXPECT_TRUE(HasLineStarting(help, "      " + std::string(kTrailingRawSwitch) + " "));
  EXPECT_TRUE(HasLineStarting(help, "      " + std::string(kEndOfOptions) + " "));

  // Searching only from this heading on keeps a name mentioned earlier from counting. Without the
  // heading, substr throws on npos and the test fails.
  const std::string parts = help.substr(help.find("PART is one of:"));
  for (const PipeItemName& item : kPipeItemNames) {
    SCOPED_TRACE(item.name);
    EXPECT_TRUE(HasWord(parts, item.name));
  }
}

TEST(HelpText, FitsATerminalAndEndsInALineBreak) {
  const std::string help = kHelpText;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
  }
  // getline returns a last line with or without its line break, so the ending needs a check of its
  // own.
  EXPECT_TRUE(help.ends_with("\n"));
  EXPECT_TRUE(std::string(kUsageHint).ends_with("\n"));
}

}  // namespace
}  // namespace vorlex
