/*
 * Turns a stage's result into the Error a caller gets: an empty one for success, else the
 * failure's kind, its described message and its code as an unsigned 32-bit number.
 */
#include "library/error_value.h"

#include "console/report.h"
#include "library/error_kind.h"

namespace vorlex {

Error ErrorOf(Platform& platform, const StageResult& failure) {
  if (failure.ok()) return {};
  std::string message = DescribeFailure(platform, failure);
  if (!failure.path.empty()) message = failure.path + ": " + message;
  return {ToErrorKind(failure.failure), std::move(message), static_cast<uint32_t>(failure.code)};
}

}  // namespace vorlex
