// The command line read into a plain value: what to do, with which packages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlex {

enum class Mode { kExtract, kList, kTest, kPipe, kHelp, kVersion };

// Whether the progress display is drawn on standard error: by default when
// standard error is a terminal and -q is not given.
enum class ProgressChoice { kAuto, kShown, kHidden };

// What -p writes to standard output.
enum class PipeItem { kXml, kPart0, kPart1, kPart2, kPart3, kWords };

struct Options {
  Mode mode = Mode::kExtract;
  // No option at all was given: the run shows the banner, the progress line
  // and, for a wrong argument count, the classic usage text.
  bool classic = true;
  bool raw = false;    // -r/--raw, or "/raw" as the last argument
  bool quiet = false;  // -q/--quiet
  bool force = false;  // -f/--force
  bool json = false;   // --json, with -l, -t or extraction
  bool null = false;   // -z/--null, with -p words
  // --strict: a character the output's set lacks fails the package instead
  // of being replaced and counted.
  bool strict = false;
  // --progress or --no-progress, whichever came last; --progress only while
  // extracting or testing.
  ProgressChoice progress = ProgressChoice::kAuto;
  PipeItem pipe = PipeItem::kXml;       // -p PART, in pipe mode only
  std::optional<std::string> directory = std::nullopt;  // -d DIR
  std::optional<std::string> charset = std::nullopt;    // -e NAME; the run checks it
  // -T N, the last one given: how many threads inflate, the calling thread
  // among them; 0 for one per processor the process may use. Absent, the
  // run takes VORLEX_THREADS (kThreadsVariable).
  std::optional<uint32_t> threads = std::nullopt;
  // The packages, then, for extraction without -d, the optional output
  // directory.
  std::vector<std::string> operands = {};

  friend bool operator==(const Options&, const Options&) = default;
};

struct ParsedCommandLine {
  enum class Outcome {
    kRun,           // options says what to do
    kClassicUsage,  // no option, and not 1 or 2 operands: classic usage text
    kUsageError,    // error says why
  };
  Outcome outcome = Outcome::kRun;
  // For kUsageError: one line naming the offending argument, without the
  // program name and without a line break.
  std::string error;
  // For kRun and kClassicUsage. For help and version only mode and classic
  // are set; for kUsageError only classic (false).
  Options options;
};

// Reads the arguments (without the program name). Lexical faults (an unknown
// option, a missing value, an unknown pipe part) are errors even beside
// --help; help then version win over every other fault. Never fails
// otherwise, never prints.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Every option the parser knows, so that the help text can be checked
// against it. shortName is '\0' for a long-only option; valueName is empty
// for an option without a value.
enum class OptionId {
  kHelp, kVersion, kList, kTest, kJson, kPipe,
  kRaw, kQuiet, kForce, kDirectory, kCharset, kNull, kProgress, kNoProgress, kStrict,
  kThreads,
};
struct OptionSpelling {
  OptionId id;
  char shortName;
  std::string_view longName;
  std::string_view valueName;
};
inline constexpr OptionSpelling kOptionSpellings[] = {
    {OptionId::kHelp, 'h', "help", ""},
    {OptionId::kVersion, 'V', "version", ""},
    {OptionId::kList, 'l', "list", ""},
    {OptionId::kTest, 't', "test", ""},
    {OptionId::kJson, '\0', "json", ""},
    {OptionId::kPipe, 'p', "pipe", "PART"},
    {OptionId::kRaw, 'r', "raw", ""},
    {OptionId::kQuiet, 'q', "quiet", ""},
    {OptionId::kForce, 'f', "force", ""},
    {OptionId::kDirectory, 'd', "directory", "DIR"},
    {OptionId::kCharset, 'e', "charset", "NAME"},
    {OptionId::kNull, 'z', "null", ""},
    {OptionId::kProgress, '\0', "progress", ""},
    {OptionId::kNoProgress, '\0', "no-progress", ""},
    {OptionId::kStrict, '\0', "strict", ""},
    {OptionId::kThreads, 'T', "threads", "N"},
};

// The most threads -T and VORLEX_THREADS take: far above any processor
// count a run could use, low enough that a slip of the keyboard does not
// ask the system for a million threads.
inline constexpr uint32_t kMaxThreads = 1024;
// The environment variable that gives the thread count when -T does not;
// the only way to give one to the classic form, whose command line is
// fixed.
inline constexpr char kThreadsVariable[] = "VORLEX_THREADS";

// A thread count as -T and VORLEX_THREADS write it: decimal digits alone,
// 0 to kMaxThreads. nullopt for anything else.
std::optional<uint32_t> ReadThreadCount(std::string_view text);

// Arguments with a meaning of their own besides the table above.
inline constexpr char kHelpSwitch[] = "/?";          // anywhere before "--"
inline constexpr char kEndOfOptions[] = "--";
inline constexpr char kTrailingRawSwitch[] = "/raw";  // only as the last argument

struct PipeItemName {
  PipeItem item;
  std::string_view name;
};
inline constexpr PipeItemName kPipeItemNames[] = {
    {PipeItem::kXml, "xml"},     {PipeItem::kPart0, "da0"},
    {PipeItem::kPart1, "da1"},   {PipeItem::kPart2, "da2"},
    {PipeItem::kPart3, "da3"},   {PipeItem::kWords, "words"},
};

}  // namespace vorlex
