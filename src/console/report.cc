#include "console/report.h"

#include <string_view>

#include "console/console_print.h"
#include "console/shown_text.h"
#include "console/messages.h"
#include "console/texts.h"

namespace vorlex {

void ReportClassic(Platform& platform, const StageResult& failure) {
  ConsolePrint(platform, MessageText(failure.failure), failure.numbers[0], failure.numbers[1]);
  switch (ErrorLineOf(failure)) {
    case ErrorLine::kNone: break;
    case ErrorLine::kCode: ConsolePrint(platform, kErrorCodeLine, failure.code); break;
    case ErrorLine::kBlankThenCode: ConsolePrint(platform, kPartErrorCodeLine, failure.code); break;
  }
}

std::string DescribeFailure(Platform& platform, const StageResult& failure) {
  char buffer[kConsoleBufferSize];
  const int32_t length = FormatConsoleText(buffer, MessageText(failure.failure),
                                           {failure.numbers[0], failure.numbers[1]});
  std::string_view text(buffer, static_cast<size_t>(length));
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (text.starts_with("ERROR: ")) text.remove_prefix(7);
  std::string description(text);
  if (failure.code != 0) description += " (" + platform.DescribeError(failure.code) + ")";
  return description;
}

void ReportToStandardError(Platform& platform, const std::string& subject,
                           const StageResult& failure) {
  const std::string line =
      "vorlex: " + ShownName(platform, subject) + ": " + DescribeFailure(platform, failure) + "\n";
  (void)platform.WriteMessage(Stream::kError, line.data(), line.size());  // nowhere else to tell
}

}  // namespace vorlex
