#include "library/error_value.h"

#include "console/failure_names.h"
#include "console/report.h"

namespace vorlex {

Error ErrorOf(Platform& platform, const StageResult& failure, const std::string& path) {
  if (failure.ok()) return {};
  std::string message = DescribeFailure(platform, failure);
  if (!path.empty()) message = path + ": " + message;
  return {FailureName(failure.failure), std::move(message), static_cast<uint32_t>(failure.code)};
}

}  // namespace vorlex
