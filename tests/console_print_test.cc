// The console formatter: the three placeholders, and nothing else changes.
#include "console/console_print.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"

namespace vorlex {
namespace {

// Formats text into a stack buffer and compares the bytes up to the returned length, so what lies
// beyond that length takes no part. The final test instead goes through ConsolePrint and reads the
// text back from an in-memory platform.
std::string Format(const char* format, std::initializer_list<uint32_t> arguments) {
  char buffer[kConsoleBufferSize];
  const int32_t length = FormatConsoleText(buffer, format, arguments);
  return std::string(buffer, static_cast<size_t>(length));
}

TEST(FormatConsoleText, WritesPlaceholdersAsSpecified) {
  struct Case {
    const char* format;
    // The list only refers to its values, which live as long as cases because the rows are
    // aggregate-initialized in place; a copied Case must not outlive the table.
    std::initializer_list<uint32_t> arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"%d", {0xFFFFFFFFu}, "-1"},
      {"%d", {0x80000000u}, "-2147483648"},
      {"%d", {0}, "0"},
      {"%d", {2147483647u}, "2147483647"},
      {"%X", {255}, "FF"},
      {"%X", {0}, "0"},
      {"%X", {0xFFFFFFFFu}, "FFFFFFFF"},
      {"100%%", {}, "100%"},
      {"[p=%X,s=%X]", {0xC4, 0x9C}, "[p=C4,s=9C]"},
      {"%d and %d", {1}, "1 and 0"},  // a missing argument counts as 0
      {"%d", {7, 8, 9}, "7"},         // spare arguments leave no trace
      {"50% %s %", {}, "50% %s %"},   // other uses of % pass through
      {"\b\b\b10%%", {}, "\b\b\b10%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(c.format, c.arguments), c.expected) << c.format;
  }
}

TEST(FormatConsoleText, StopsAtTheBuffer) {
  const std::string longText(3000, 'x');
  EXPECT_EQ(Format(longText.c_str(), {}), std::string(1024, 'x'));
}

TEST(ConsolePrint, WritesOnceAndReturnsTheLength) {
  testing::MemoryPlatform platform;
  // "ERROR=" is 6 characters, "-5" is 2 and the newline 1, which makes 9.
  EXPECT_EQ(ConsolePrint(platform, "ERROR=%d\n", -5), 9);
  EXPECT_EQ(platform.Output(), "ERROR=-5\n");
}

}  // namespace
}  // namespace vorlex
