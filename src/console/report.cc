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
  std::string description;
  if (const char* own = OptionFormText(failure)) {
    description = own;
  } else {
    char buffer[kConsoleBufferSize];
    const int32_t length = FormatConsoleText(buffer, MessageText(failure.failure),
                                             {failure.numbers[0], failure.numbers[1]});
    std::string_view text(buffer, static_cast<size_t>(length));
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.starts_with("ERROR: ")) text.remove_prefix(7);
    // The classic messages end their sentence with "!", before any numbers.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '!' || (i + 1 < text.size() && text[i + 1] != ' ')) description += text[i];
    }
  }
  if (failure.code != 0) description += " (" + platform.DescribeError(failure.code) + ")";
  return description;
}

void ReportToStandardError(Platform& platform, const std::string& subject,
                           const StageResult& failure, const std::string& path) {
  std::string line = "vorlex: ";
  for (const std::string* name : {&subject, &path}) {
    if (!name->empty()) line += ShownName(platform, *name) + ": ";
  }
  line += DescribeFailure(platform, failure) + "\n";
  (void)platform.WriteMessage(Stream::kError, line.data(), line.size());  // nowhere else to tell
}

void ReportEarlierOutput(Platform& platform, const std::string& package,
                         const std::string& directory, const std::string& earlier) {
  const std::string line = "vorlex: " + ShownName(platform, package) + ": " +
                           ShownName(platform, directory) +
                           ": Directory already holds the output of " +
                           ShownName(platform, earlier) + " from this run\n";
  (void)platform.WriteMessage(Stream::kError, line.data(), line.size());  // nowhere else to tell
}

JsonLine JsonReport(Platform& platform, const std::string& package, const StageResult& result) {
  JsonLine line;
  line.Text("package", platform.SystemTextToUtf8(package));
  line.Value("ok", result.ok());
  if (!result.ok()) line.Text("error", platform.SystemTextToUtf8(DescribeFailure(platform, result)));
  return line;
}

}  // namespace vorlex
