// The library's kinds of error: one for each of the run's failures, named
// as the failure table names it, so that a program, the Python module and
// `vorlex --json` tell failures apart by the same names.
#include <gtest/gtest.h>

#include <string>

#include "failure/failure_table.h"
#include "library/error_kind.h"
#include "vorlex/vorlex.h"

namespace vorlex {
namespace {

TEST(ErrorKinds, EachFailureHasItsOwnKindOfTheSameName) {
  for (int value = 1; value < kFailureCount; ++value) {
    const Failure failure = static_cast<Failure>(value);
    const ErrorKind kind = ToErrorKind(failure);
    SCOPED_TRACE(FailureName(failure));
    EXPECT_NE(kind, ErrorKind::kOk);
    EXPECT_EQ(ToFailure(kind), failure);
    EXPECT_STREQ(KindName(kind), FailureName(failure));
  }
  for (int value = 1; value < kErrorKindCount; ++value) {
    const ErrorKind kind = static_cast<ErrorKind>(value);
    SCOPED_TRACE(value);
    EXPECT_NE(ToFailure(kind), Failure::kNone);
    EXPECT_EQ(ToErrorKind(ToFailure(kind)), kind);
  }
  EXPECT_EQ(ToErrorKind(Failure::kNone), ErrorKind::kOk);
  EXPECT_STREQ(KindName(ErrorKind::kOk), "");
  // Nothing lies past the counts: a kind added at the end of either
  // enumeration must extend them, and so get the checks above.
  EXPECT_STREQ(FailureName(static_cast<Failure>(kFailureCount)), "")
      << "a failure after kCancelled: extend kFailureCount";
  EXPECT_STREQ(KindName(static_cast<ErrorKind>(kErrorKindCount)), "")
      << "a kind after kCancelled: extend kErrorKindCount";
}

// The names are those programs already match on; a rename breaks them.
TEST(ErrorKinds, KeepTheirNames) {
  const struct {
    ErrorKind kind;
    const char* name;
  } cases[] = {
      {ErrorKind::kOpenPackage, "open_package"},
      {ErrorKind::kTruncatedPackage, "truncated_package"},
      {ErrorKind::kDecompressBlock, "decompress_block"},
      {ErrorKind::kDirectoryExists, "directory_exists"},
      {ErrorKind::kWordCharactersLost, "word_characters_lost"},
      {ErrorKind::kUnknownCharset, "unknown_charset"},
      {ErrorKind::kNoSuchPart, "no_such_part"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(KindName(c.kind), c.name);
    Error error;
    error.kind = c.kind;
    EXPECT_FALSE(error.ok());
    EXPECT_STREQ(error.name(), c.name);
  }
  EXPECT_TRUE(Error{}.ok());
}

}  // namespace
}  // namespace vorlex
