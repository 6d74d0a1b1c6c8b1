// The table of failures: every kind has a row that each form can show.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "failure/failure_table.h"

namespace vorlex {
namespace {

// The console format's placeholders in text, in order ("%d", "%X").
std::string Placeholders(const char* text) {
  std::string found;
  for (const char* c = text; *c != '\0'; ++c) {
    if (c[0] == '%' && c[1] != '\0') found += *++c;
  }
  return found;
}

constexpr int kLastKind = static_cast<int>(Failure::kCancelled);

TEST(FailureTable, EveryKindHasAWholeRow) {
  std::set<std::string> names;
  for (int kind = static_cast<int>(Failure::kNone) + 1; kind <= kLastKind; ++kind) {
    const FailureRow row = RowOf(static_cast<Failure>(kind));
    SCOPED_TRACE(kind);
    ASSERT_NE(row.name, nullptr);
    ASSERT_NE(row.words, nullptr);
    ASSERT_NE(row.classic, nullptr);
    const std::string name = row.name;
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string::npos) << name;
    EXPECT_TRUE(names.insert(name).second) << name << " twice";

    // The options form's words stand on one line of their own.
    const std::string words = row.words;
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words.find('\n'), std::string::npos) << words;
    EXPECT_EQ(words.find("ERROR"), std::string::npos) << words;
    // The classic form's message stands between blank lines.
    const std::string classic = row.classic;
    EXPECT_TRUE(classic.starts_with("\nERROR: ")) << classic;
    EXPECT_TRUE(classic.ends_with("!\n") || classic.ends_with("]\n")) << classic;
    // Both forms show the same numbers, in the same order.
    EXPECT_EQ(Placeholders(row.words), Placeholders(row.classic)) << name;
    if (row.refusalWords != nullptr) {
      EXPECT_EQ(Placeholders(row.refusalWords), Placeholders(row.words)) << name;
    }
    // Only a block of the data parts can be damaged, and the classic form
    // shows it as their failures.
    if (row.damageWords != nullptr) {
      EXPECT_NE(std::strlen(row.damageWords), 0u) << name;
      EXPECT_EQ(row.classicLine, ClassicLine::kBlankThenCode) << name;
    }
    EXPECT_EQ(FailureName(static_cast<Failure>(kind)), row.name);
    EXPECT_EQ(ConcernsPath(static_cast<Failure>(kind)), row.concernsPath);
  }
  EXPECT_STREQ(RowOf(Failure::kNone).name, "");
  EXPECT_EQ(RowOf(Failure::kNone).words, nullptr);
  // A kind added after the last one above gets a row; this test's range must
  // then reach it.
  EXPECT_STREQ(RowOf(static_cast<Failure>(kLastKind + 1)).name, "")
      << "a kind after kCancelled: extend kLastKind";
}

}  // namespace
}  // namespace vorlex
