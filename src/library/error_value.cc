#include "library/error_value.h"

#include "console/report.h"
#include "console/usage_texts.h"
#include "failure/failure_table.h"

namespace vorlex {

Error ErrorOf(Platform& platform, const StageResult& failure) {
  if (failure.ok()) return {};
  std::string message = DescribeFailure(platform, failure);
  if (!failure.path.empty()) message = failure.path + ": " + message;
  return {FailureName(failure.failure), std::move(message), static_cast<uint32_t>(failure.code)};
}

std::unique_ptr<Platform> ConvertingPlatform(const std::string& charset, Error& error) {
  std::unique_ptr<Platform> platform = NewSystemPlatform();
  if (!platform->SelectCharset(charset).ok()) {
    error = {FailureName(Failure::kUnknownCharset), UnknownCharset(charset), 0};
    return nullptr;
  }
  // As -e refuses them: separators and markup would not be ASCII.
  if (!platform->KeepsAscii()) {
    error = {FailureName(Failure::kCharsetNotAscii), CharsetNotAscii(charset, true), 0};
    return nullptr;
  }
  return platform;
}

}  // namespace vorlex
