#include "console/report.h"

#include "console/console_print.h"
#include "console/texts.h"

namespace vorlex {

void ReportClassic(Platform& platform, const StageResult& failure) {
  ConsolePrint(platform, failure.message, failure.numbers[0], failure.numbers[1]);
  switch (failure.line) {
    case ErrorLine::kNone: break;
    case ErrorLine::kCode: ConsolePrint(platform, kErrorCodeLine, failure.code); break;
    case ErrorLine::kBlankThenCode: ConsolePrint(platform, kPartErrorCodeLine, failure.code); break;
  }
}

}  // namespace vorlex
