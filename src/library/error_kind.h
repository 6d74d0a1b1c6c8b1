// The library's kinds of error against the run's failures: one kind for
// each failure, named as the failure table names it.
#pragma once

#include "failure/stage_result.h"
#include "vorlex/vorlex.h"

namespace vorlex {

// How many values each enumeration has, its "nothing went wrong" included.
// Both run from 0 without gaps; the tests check that nothing lies past
// these, so that a kind added at the end extends them.
inline constexpr int kFailureCount = static_cast<int>(Failure::kCancelled) + 1;
inline constexpr int kErrorKindCount = static_cast<int>(ErrorKind::kCancelled) + 1;
static_assert(kFailureCount == kErrorKindCount,
              "each failure has one kind and each kind one failure");

// failure's kind; kOk for kNone.
ErrorKind ToErrorKind(Failure failure);

// kind's failure; kNone for kOk and for a value that is no kind.
Failure ToFailure(ErrorKind kind);

}  // namespace vorlex
