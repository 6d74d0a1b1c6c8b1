/*
 * Turns a failed stage's result into the Error a caller receives; success gives an empty Error,
 * and a path goes before the message and also into its own field.
 */
#include "library/error_value.h"

#include "console/report.h"
#include "library/error_kind.h"

namespace vorlex {

Error ErrorOf(Platform& platform, const StageResult& failure) {
  if (failure.ok()) return {};
  std::string message = DescribeFailure(platform, failure);
  if (!failure.path.empty()) message = failure.path + ": " + message;
  Error error{.kind = ToErrorKind(failure.failure),
              .message = std::move(message),
              .code = static_cast<uint32_t>(failure.code),
              .path = failure.path};
  // Block 0 is a real block, so known() decides, not the number; otherwise block and part keep
  // Error's own defaults.
  if (failure.place.known()) {
    error.block = failure.place.block;
    error.part = static_cast<int32_t>(failure.place.part);
  }
  return error;
}

}  // namespace vorlex
