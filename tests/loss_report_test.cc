// The options form's words about characters lost: the counts as people read
// large numbers.
#include "console/loss_report.h"

#include <gtest/gtest.h>

namespace vorlex {
namespace {

TEST(LossReport, GroupsDigitsInThrees) {
  const struct {
    uint64_t number;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
               {12345, "12,345"},  {1828208, "1,828,208"}, {1000000000, "1,000,000,000"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text);
}

}  // namespace
}  // namespace vorlex
