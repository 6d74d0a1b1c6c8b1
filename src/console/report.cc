/*
 * Turns a stage's failure into what each form of the command line shows: the classic text on
 * standard output, a prefixed line on standard error, or members of a JSON object. The last two
 * both take their wording from DescribeFailure, so a change there shows in both. Lines for
 * standard error are put together in WriteReport and written in one call, while the classic form
 * gets its texts and code through messages.h.
 */
#include "console/report.h"

#include "console/block_place_text.h"
#include "console/console_print.h"
#include "console/shown_text.h"
#include "console/messages.h"
#include "console/texts.h"
#include "failure/failure_table.h"

namespace vorlex {

void ReportClassic(Platform& platform, const StageResult& failure) {
  // Must not be called with kNone, for which MessageText gives null, as the formatter reads the
  // format at once. Both numbers are passed whatever the message uses, since spare arguments are
  // ignored.
  ConsolePrint(platform, MessageText(failure.failure), failure.numbers[0], failure.numbers[1]);
  const SystemError code = ErrorCodeOf(failure);
  switch (ErrorLineOf(failure)) {
    case ErrorLine::kNone: break;
    case ErrorLine::kCode: ConsolePrint(platform, kErrorCodeLine, code); break;
    case ErrorLine::kBlankThenCode: ConsolePrint(platform, kPartErrorCodeLine, code); break;
  }
}

std::string DescribeFailure(Platform& platform, const StageResult& failure) {
  std::string description;
  const FailureRow row = RowOf(failure.failure);
  // The place wins when it is known and the row has words for damage; these are appended as they
  // are, not formatted. Otherwise refusalWords serve a failure without a system code, if the row
  // has them, and words the rest.
  if (row.damageWords != nullptr && failure.place.known()) {
    description = DescribeBlockPlace(failure.place) + ": " + row.damageWords;
  } else if (const char* words =
                 failure.code == 0 && row.refusalWords != nullptr ? row.refusalWords : row.words) {
    char buffer[kConsoleBufferSize];
    const int32_t length =
        FormatConsoleText(buffer, words, {failure.numbers[0], failure.numbers[1]});
    // The buffer has no terminating zero, so the length must go with it.
    description.assign(buffer, static_cast<size_t>(length));
  }
  if (failure.code != 0) description += " (" + platform.DescribeError(failure.code) + ")";
  return description;
}

namespace {

void WriteReport(Platform& platform, const std::string& subject, const std::string& path,
                 const std::string& description) {
  std::string line = "vorlex: ";
  // Either name may be empty and is then left out with its colon; with both, the line reads
  // "vorlex: a.dic: out: ...".
  for (const std::string* name : {&subject, &path}) {
    if (!name->empty()) line += ShownName(platform, *name) + ": ";
  }
  line += description + "\n";
  (void)platform.WriteMessage(Stream::kError, line.data(), line.size());  // nowhere else to tell
}

}  // namespace

void ReportToStandardError(Platform& platform, const std::string& subject,
                           const StageResult& failure) {
  WriteReport(platform, subject, failure.path, DescribeFailure(platform, failure));
}

void ReportDamageCount(Platform& platform, const std::string& subject, size_t damaged,
                       uint32_t blockCount, bool stopped) {
  WriteReport(platform, subject, {}, DescribeDamageCount(damaged, blockCount, stopped));
}

void ReportEarlierOutput(Platform& platform, const std::string& package,
                         const std::string& directory, const std::string& earlier) {
  // The directory takes the path's place in the line. WriteReport adds the description unchanged,
  // so the earlier package's name has to go through ShownName here.
  WriteReport(platform, package, directory,
              "Directory already holds the output of " + ShownName(platform, earlier) +
                  " from this run");
}

JsonLine JsonReport(Platform& platform, const std::string& package, const StageResult& result) {
  JsonLine line;
  line.Text("package", platform.SystemTextToUtf8(package));
  line.Value("ok", result.ok());
  // The line is returned open, so the caller can add members before finishing it.
  if (!result.ok()) JsonFailure(platform, result, line);
  return line;
}

void JsonFailure(Platform& platform, const StageResult& failure, JsonLine& line) {
  // The description is in the system's character set, names and system words included, so it is
  // converted as a whole.
  line.Text("error", platform.SystemTextToUtf8(DescribeFailure(platform, failure)));
  line.Value("kind", FailureName(failure.failure));
  line.Value("errno", failure.code);
  // Without a known place the block members are absent rather than zero, since 0 is a valid block
  // number.
  if (!failure.place.known()) return;
  const BlockPlace& place = failure.place;
  line.Value("block", place.block);
  line.Value("block_count", place.blockCount);
  line.Value("part", "da" + std::to_string(place.part));
  line.Value("first_byte", place.firstByte);
  line.Value("last_byte", place.lastByte);
}

}  // namespace vorlex
