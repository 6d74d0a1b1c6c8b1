// Splitting a raw command line, and taking arguments the shell already split.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlex {
namespace {

// count includes the program name, so two arguments give 3. A count of 0 means the split failed,
// and program and arguments are then not compared.
struct SplitCase {
  const char* name;
  std::string line;
  int32_t count;
  std::string program;
  std::vector<std::string> arguments;
};

// Starts at 1 because entry 0 is the program name; a count of 1 gives an empty list. Entries below
// count must not be null, as each is read as a C string.
std::vector<std::string> ArgumentsOf(const ArgumentTable& table, int32_t count) {
  std::vector<std::string> arguments;
  for (int32_t i = 1; i < count; ++i) arguments.emplace_back(table.entries[i]);
  return arguments;
}

// The program name and the arguments follow different rules: an unclosed quote fails the split in
// the name, but in an argument it takes the rest of the line. A quote opens a quoted argument only
// at its start, so a"b c" splits at the space and keeps both quotes.
TEST(SplitCommandLine, FollowsTheQuotingRules) {
  const SplitCase cases[] = {
      {"empty line", "", 1, "", {}},
      {"program alone", "prog", 1, "prog", {}},
      {"tabs and spaces separate like one", "prog a\t\tb   ", 3, "prog", {"a", "b"}},
      {"quoted program name", "\"C:\\my tools\\prog.exe\" a b", 3,
       "C:\\my tools\\prog.exe", {"a", "b"}},
      {"text right after the quoted name", "\"prog\"x", 2, "prog", {"x"}},
      {"unclosed program quote", "\"prog a b", 0, "", {}},
      {"quoted argument with space", "prog \"a b\"", 2, "prog", {"a b"}},
      {"no joining after a closing quote", "prog \"a b\"c", 3, "prog", {"a b", "c"}},
      {"quotes inside an unquoted argument", "prog a\"b c\"", 3, "prog", {"a\"b", "c\""}},
      {"empty quoted argument", "prog \"\"", 2, "prog", {""}},
      {"lone quote at the end", "prog \"", 2, "prog", {""}},
      {"unclosed argument quote", "prog \"abc", 2, "prog", {"abc"}},
      {"adjacent quoted arguments", "prog \"a\"\"b\"", 3, "prog", {"a", "b"}},
      {"backslash escapes nothing", "prog \"a\\\"b\"", 3, "prog", {"a\\", "b\""}},
      {"line breaks are ordinary", "prog a\nb", 2, "prog", {"a\nb"}},
      {"characters of any script stay whole", "prog \"Мой словарь\"\t日本語 📚", 4, "prog",
       {"Мой словарь", "日本語", "📚"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The splitter takes a writable buffer, so it gets a copy, which lives until the last look at
    // the table's entries.
    std::string copy = c.line;
    ArgumentTable table;
    const int32_t count = SplitCommandLine(copy.data(), table);
    // Stops the test on a wrong count, since the checks below use count as an index into the
    // table.
    ASSERT_EQ(count, c.count);
    if (count == 0) continue;
    EXPECT_EQ(table.entries[0], c.program);
    EXPECT_EQ(ArgumentsOf(table, count), c.arguments);
    EXPECT_EQ(table.entries[count], nullptr);
  }
}

// Unlike an empty line, which counts 1 with an empty program name, a null line counts 0 and leaves
// entry 0 null.
TEST(SplitCommandLine, FailsWithoutALine) {
  ArgumentTable table;
  EXPECT_EQ(SplitCommandLine(nullptr, table), 0);
  EXPECT_EQ(table.entries[0], nullptr);
}

// A shell glob or a script can hand thousands of packages at once.
TEST(SplitCommandLine, KeepsEveryArgument) {
  std::string line = "prog";
  // Odd numbers come bare after a tab, even ones quoted with a space inside, such as "a 128", so
  // both forms and both separators recur throughout the line.
  for (int i = 1; i <= 5000; ++i) line += (i % 2 == 0 ? " \"a " : "\ta") + std::to_string(i) + (i % 2 == 0 ? "\"" : "");
  ArgumentTable table;
  ASSERT_EQ(SplitCommandLine(line.data(), table), 5001);
  EXPECT_STREQ(table.entries[1], "a1");
  EXPECT_STREQ(table.entries[128], "a 128");
  EXPECT_STREQ(table.entries[4999], "a4999");
  EXPECT_STREQ(table.entries[5000], "a 5000");
  EXPECT_EQ(table.entries[5001], nullptr);
}

TEST(TakeSplitArguments, KeepsEveryArgumentWhole) {
  std::vector<std::string> words = {"vorlex", "my words.dic", "out dir"};
  for (int i = 0; i < 5000; ++i) words.push_back("x" + std::to_string(i));
  std::vector<char*> argv;
  // Pointers are taken only once words is complete: a later push_back could move the strings and
  // leave argv dangling.
  for (std::string& word : words) argv.push_back(word.data());

  ArgumentTable table;
  // Only the first three are taken although argv goes on, so entry 3 must be null and not "x0".
  EXPECT_EQ(TakeSplitArguments(3, argv.data(), table), 3);
  EXPECT_STREQ(table.entries[1], "my words.dic");
  EXPECT_STREQ(table.entries[2], "out dir");
  EXPECT_EQ(table.entries[3], nullptr);

  // The same table is filled again, now with 3 + 5000 entries; x0 sits at index 3, so x124 is at
  // 127.
  EXPECT_EQ(TakeSplitArguments(static_cast<int>(argv.size()), argv.data(), table), 5003);
  EXPECT_STREQ(table.entries[127], "x124");
  EXPECT_STREQ(table.entries[128], "x125");
  EXPECT_STREQ(table.entries[5002], "x4999");
  EXPECT_EQ(table.entries[5003], nullptr);

  // With no arguments at all, the table still gets an empty program name and counts 1, replacing
  // what the call before left in entry 0.
  EXPECT_EQ(TakeSplitArguments(0, argv.data(), table), 1);
  EXPECT_STREQ(table.entries[0], "");
}

}  // namespace
}  // namespace vorlex
