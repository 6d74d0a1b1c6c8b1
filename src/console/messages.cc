#include "console/messages.h"

#include "failure/failure_table.h"

namespace vorlex {

const char* MessageText(Failure failure) { return RowOf(failure).classic; }

ErrorLine ErrorLineOf(const StageResult& result) {
  switch (RowOf(result.failure).classicLine) {
    case ClassicLine::kNone: return ErrorLine::kNone;
    // What reading the blocks meets is shown as the data parts' failures
    // are, whichever stage's words it has.
    case ClassicLine::kCode:
    case ClassicLine::kNotSeekableCode:
      return result.place.inBlockStream ? ErrorLine::kBlankThenCode : ErrorLine::kCode;
    case ClassicLine::kBlankThenCode: return ErrorLine::kBlankThenCode;
  }
  return ErrorLine::kNone;
}

SystemError ErrorCodeOf(const StageResult& result) {
  return RowOf(result.failure).classicLine == ClassicLine::kNotSeekableCode ? NotSeekableError()
                                                                            : result.code;
}

}  // namespace vorlex
