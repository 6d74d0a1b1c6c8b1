// Reading the command line: both forms, every option, and what is refused.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace vorlex {

// Readable failures for the table below.
void PrintTo(const Options& o, std::ostream* out) {
  *out << "{mode " << static_cast<int>(o.mode) << (o.classic ? " classic" : "")
       << (o.raw ? " raw" : "") << (o.quiet ? " quiet" : "")
       << (o.force ? " force" : "") << (o.json ? " json" : "") << (o.null ? " null" : "")
       << (o.strict ? " strict" : "") << " pipe "
       << static_cast<int>(o.pipe) << " progress " << static_cast<int>(o.progress);
  // The three optional fields are printed only when they hold a value, so a failure shows whether
  // an option was absent or given. The quotes mark where a value starts and ends, which matters
  // for one such as "-q" or "a=b".
  if (o.directory) *out << " directory '" << *o.directory << "'";
  // The name is shown as it was typed: the parser does not judge it, and the row with "bogus"
  // expects an ordinary run.
  if (o.charset) *out << " charset '" << *o.charset << "'";
  // Tests whether a count was given, not whether it is non-zero: "-T 0" prints " threads 0", while
  // a command line without the option prints nothing here.
  if (o.threads) *out << " threads " << *o.threads;
  *out << " operands";
  // Quoted one by one and in order, since position carries meaning: without -d the second operand
  // is the output directory. An empty operand, as in the row {""}, still shows up as ''.
  for (const std::string& operand : o.operands) *out << " '" << operand << "'";
  *out << "}";
}

namespace {

using Outcome = ParsedCommandLine::Outcome;

// One row of the table: a command line and what parsing it must give. The helpers below fill the
// fields by position, so reordering them here means changing the helpers too.
struct Case {
  // Without the program's name: an empty list stands for "vorlex" typed alone, which the first row
  // expects to end in the classic usage.
  std::vector<std::string> arguments;
  // Help and version have no outcome of their own here: they are runs, told apart by the mode in
  // the options.
  Outcome outcome;
  // Compared as a whole, so a field that a row leaves out is expected to have its default. That is
  // why rows with options spell out .classic = false, while rows of the classic form leave it
  // alone. Designated initializers must follow the order in which Options declares its fields.
  Options options;    // kRun and kClassicUsage
  // Left empty by the helpers for the other two outcomes, and checked there as well: a parse that
  // succeeds must not leave a message behind.
  std::string error;  // kUsageError
};

// A command line that is accepted. Both parameters are taken by value, so a row can pass braced
// lists, which are then moved into the case.
Case Runs(std::vector<std::string> arguments, Options options) {
  return {std::move(arguments), Outcome::kRun, std::move(options), ""};
}
// The classic form with a number of operands that it cannot use: none, or more than two. What was
// read is still expected in the options: "a b c /raw" gives raw and three operands. Once an option
// or "--" appears, the same mistakes are refusals instead, "missing package" or "extra operand".
Case ShowsClassicUsage(std::vector<std::string> arguments, Options options) {
  return {std::move(arguments), Outcome::kClassicUsage, std::move(options), ""};
}
// A command line that is refused, with the full message. An option is named as it was typed, '-d'
// or '--directory'. When two modes clash, the later one is named first: "-l -t" gives "'-t' cannot
// be used with '-l'". An option that does not fit the mode is named first wherever it stands:
// "--json -p xml" and "-l -d out" blame '--json' and '-d'.
Case Refuses(std::vector<std::string> arguments, std::string error) {
  // The empty options only fill the field's place: the loop does not compare them for a refusal,
  // so the parser may leave there whatever it had read so far.
  return {std::move(arguments), Outcome::kUsageError, {}, std::move(error)};
}

// Nothing else that was read may survive: "-qh" must come back without quiet, and "a.dic /?"
// without its operand. It can be constexpr because the operands stay empty; a constant that held
// heap memory would not compile.
constexpr Options kHelp = {.mode = Mode::kHelp, .classic = false};
// The same holds for version: "--version a b c" yields these options with no operands, and no
// complaint about how many there are.
constexpr Options kVersion = {.mode = Mode::kVersion, .classic = false};

// Labels a row in failure output. The brackets keep argument boundaries visible: {"-d", "",
// "a.dic"} becomes "vorlex [-d] [] [a.dic]", where plain spaces would hide the empty value.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string line = "vorlex";
  // No arguments leave just "vorlex", whereas a single empty argument gives "vorlex []"; the table
  // has a row for each.
  for (const std::string& argument : arguments) line += " [" + argument + "]";
  return line;
}

// The rows also pin down which rule wins. A faulty argument is refused even beside --help, on
// either side of it; next come help and version, which hide clashes such as "-l -t"; only without
// them do the combination of options and the number of operands count. A change that moves one of
// these checks shows up in the rows that mix them.
TEST(Options, ReadsEveryFormAndRefusesWhatDoesNotFit) {
  // "/raw" is a switch only as the last argument, in lower case, and once: "a.dic /raw /raw" sets
  // raw and keeps the first "/raw" as an operand, and "/raw a.dic" has two operands. After "--" it
  // is always an operand. "/?" differs in that it also works after a package, but not after "--"
  // or as the value of -d.
  const Case cases[] = {
      // The classic form: no option at all.
      ShowsClassicUsage({}, {}),
      Runs({"a.dic"}, {.operands = {"a.dic"}}),
      Runs({"a.dic", "out"}, {.operands = {"a.dic", "out"}}),
      Runs({"a.dic", "/raw"}, {.raw = true, .operands = {"a.dic"}}),
      Runs({"a.dic", "out", "/raw"}, {.raw = true, .operands = {"a.dic", "out"}}),
      Runs({"/raw", "a.dic"}, {.operands = {"/raw", "a.dic"}}),
      Runs({"a.dic", "/RAW"}, {.operands = {"a.dic", "/RAW"}}),
      Runs({"a.dic", "/raw", "/raw"}, {.raw = true, .operands = {"a.dic", "/raw"}}),
      Runs({""}, {.operands = {""}}),
      ShowsClassicUsage({"/raw"}, {.raw = true}),
      ShowsClassicUsage({"a", "b", "c"}, {.operands = {"a", "b", "c"}}),
      ShowsClassicUsage({"a", "b", "c", "/raw"}, {.raw = true, .operands = {"a", "b", "c"}}),

      // Help and version win over how the arguments combine, not over a
      // faulty argument; help wins over version.
      Runs({"-h"}, kHelp),
      Runs({"--help"}, kHelp),
      Runs({"/?"}, kHelp),
      Runs({"a.dic", "/?"}, kHelp),
      Runs({"-qh"}, kHelp),
      Runs({"-l", "-t", "--help"}, kHelp),
      Runs({"-V", "-h"}, kHelp),
      Runs({"-V"}, kVersion),
      Runs({"--version"}, kVersion),
      Runs({"--version", "a", "b", "c"}, kVersion),
      Refuses({"-x", "--help"}, "unknown option '-x'"),
      Refuses({"--help", "-x"}, "unknown option '-x'"),
      Refuses({"--version", "-p", "bad"},
              "unknown part 'bad' for '-p' (xml, da0, da1, da2, da3 or words)"),
      Refuses({"--help=x"}, "option '--help' takes no value"),

      // Extraction with options, which may stand anywhere before "--".
      Runs({"-q", "a.dic"}, {.classic = false, .quiet = true, .operands = {"a.dic"}}),
      Runs({"a.dic", "--quiet"}, {.classic = false, .quiet = true, .operands = {"a.dic"}}),
      Runs({"a.dic", "-q", "out"},
           {.classic = false, .quiet = true, .operands = {"a.dic", "out"}}),
      Runs({"-r", "a.dic"}, {.classic = false, .raw = true, .operands = {"a.dic"}}),
      Runs({"--raw", "a.dic"}, {.classic = false, .raw = true, .operands = {"a.dic"}}),
      Runs({"-q", "a.dic", "/raw"},
           {.classic = false, .raw = true, .quiet = true, .operands = {"a.dic"}}),
      Runs({"-q", "a.dic", "out", "/raw"},
           {.classic = false, .raw = true, .quiet = true, .operands = {"a.dic", "out"}}),
      Runs({"-f", "a.dic"}, {.classic = false, .force = true, .operands = {"a.dic"}}),
      Runs({"--force", "a.dic"}, {.classic = false, .force = true, .operands = {"a.dic"}}),
      Runs({"-qf", "a.dic"},
           {.classic = false, .quiet = true, .force = true, .operands = {"a.dic"}}),
      Runs({"-d", "out", "a.dic"},
           {.classic = false, .directory = "out", .operands = {"a.dic"}}),
      Runs({"-dout", "a.dic"}, {.classic = false, .directory = "out", .operands = {"a.dic"}}),
      Runs({"--directory=out", "a.dic"},
           {.classic = false, .directory = "out", .operands = {"a.dic"}}),
      Runs({"--directory", "out", "a.dic"},
           {.classic = false, .directory = "out", .operands = {"a.dic"}}),
      Runs({"--directory=a=b", "a.dic"},
           {.classic = false, .directory = "a=b", .operands = {"a.dic"}}),
      Runs({"a.dic", "b.dic", "-d", "out", "c.dic"},
           {.classic = false, .directory = "out", .operands = {"a.dic", "b.dic", "c.dic"}}),
      Runs({"-rqd", "out", "a.dic", "b.dic"},
           {.classic = false, .raw = true, .quiet = true, .directory = "out",
            .operands = {"a.dic", "b.dic"}}),
      // A value is taken as it stands, even when it looks like an option.
      Runs({"-d", "-q", "a.dic"}, {.classic = false, .directory = "-q", .operands = {"a.dic"}}),
      Runs({"-d", "/?", "a.dic"}, {.classic = false, .directory = "/?", .operands = {"a.dic"}}),
      Runs({"-e", "cp1252", "a.dic"},
           {.classic = false, .charset = "cp1252", .operands = {"a.dic"}}),
      Runs({"-eKOI8-R", "a.dic"}, {.classic = false, .charset = "KOI8-R", .operands = {"a.dic"}}),
      Runs({"--charset=UTF-8", "a.dic"},
           {.classic = false, .charset = "UTF-8", .operands = {"a.dic"}}),
      Runs({"--charset", "bogus", "a.dic"},
           {.classic = false, .charset = "bogus", .operands = {"a.dic"}}),
      Runs({"-qecp1252", "a.dic"},
           {.classic = false, .quiet = true, .charset = "cp1252", .operands = {"a.dic"}}),

      // "--" ends the options; "/raw" and "/?" after it are operands too.
      Runs({"--", "-x.dic"}, {.classic = false, .operands = {"-x.dic"}}),
      Runs({"-q", "--", "-", "--"}, {.classic = false, .quiet = true, .operands = {"-", "--"}}),
      Runs({"-t", "-", "./-"}, {.mode = Mode::kTest, .classic = false, .operands = {"-", "./-"}}),
      Runs({"-", "out"}, {.classic = false, .operands = {"-", "out"}}),
      Runs({"--", "a.dic", "/raw"}, {.classic = false, .operands = {"a.dic", "/raw"}}),
      Runs({"--", "/?"}, {.classic = false, .operands = {"/?"}}),
      Runs({"--", "--help"}, {.classic = false, .operands = {"--help"}}),

      // Listing and testing.
      Runs({"-l", "a.dic"}, {.mode = Mode::kList, .classic = false, .operands = {"a.dic"}}),
      Runs({"--list", "a.dic", "b.dic", "c.dic"},
           {.mode = Mode::kList, .classic = false, .operands = {"a.dic", "b.dic", "c.dic"}}),
      Runs({"-l", "a.dic", "--list"},
           {.mode = Mode::kList, .classic = false, .operands = {"a.dic"}}),
      Runs({"-t", "a.dic"}, {.mode = Mode::kTest, .classic = false, .operands = {"a.dic"}}),
      Runs({"--test", "a.dic", "b.dic"},
           {.mode = Mode::kTest, .classic = false, .operands = {"a.dic", "b.dic"}}),
      Runs({"-l", "--json", "a.dic"},
           {.mode = Mode::kList, .classic = false, .json = true, .operands = {"a.dic"}}),
      Runs({"--json", "-tq", "a.dic"},
           {.mode = Mode::kTest, .classic = false, .quiet = true, .json = true,
            .operands = {"a.dic"}}),
      Runs({"--json", "-d", "out", "a.dic"},
           {.mode = Mode::kExtract, .classic = false, .json = true, .directory = "out",
            .operands = {"a.dic"}}),
      Runs({"--json", "a.dic", "out"},
           {.mode = Mode::kExtract, .classic = false, .json = true, .operands = {"a.dic", "out"}}),
      Runs({"-l", "-e", "cp1252", "a.dic"},
           {.mode = Mode::kList, .classic = false, .charset = "cp1252", .operands = {"a.dic"}}),

      // Piping one part.
      Runs({"-p", "xml", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .pipe = PipeItem::kXml, .operands = {"a.dic"}}),
      Runs({"-pda0", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .pipe = PipeItem::kPart0,
            .operands = {"a.dic"}}),
      Runs({"--pipe=da1", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .pipe = PipeItem::kPart1,
            .operands = {"a.dic"}}),
      Runs({"a.dic", "--pipe", "da2"},
           {.mode = Mode::kPipe, .classic = false, .pipe = PipeItem::kPart2,
            .operands = {"a.dic"}}),
      Runs({"-qp", "da3", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .quiet = true, .pipe = PipeItem::kPart3,
            .operands = {"a.dic"}}),
      Runs({"-p", "words", "-e", "UTF-8", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .pipe = PipeItem::kWords, .charset = "UTF-8",
            .operands = {"a.dic"}}),
      Runs({"-zp", "words", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .null = true, .pipe = PipeItem::kWords,
            .operands = {"a.dic"}}),
      Runs({"--pipe=words", "a.dic", "--null"},
           {.mode = Mode::kPipe, .classic = false, .null = true, .pipe = PipeItem::kWords,
            .operands = {"a.dic"}}),
      Runs({"-t", "--strict", "a.dic"},
           {.mode = Mode::kTest, .classic = false, .strict = true, .operands = {"a.dic"}}),
      // The thread count: any mode, the last one given.
      Runs({"-T", "0", "a.dic"}, {.classic = false, .threads = 0, .operands = {"a.dic"}}),
      Runs({"-T7", "-l", "a.dic"},
           {.mode = Mode::kList, .classic = false, .threads = 7, .operands = {"a.dic"}}),
      Runs({"--threads=1024", "-T", "2", "a.dic"},
           {.classic = false, .threads = 2, .operands = {"a.dic"}}),
      Runs({"-qT", "16", "a.dic", "/raw"},
           {.classic = false, .raw = true, .quiet = true, .threads = 16, .operands = {"a.dic"}}),
      Refuses({"-T", "1025", "a.dic"},
              "invalid thread count '1025' for '-T' (0 to 1024; 0: one per processor)"),
      Refuses({"--threads=+4", "a.dic"},
              "invalid thread count '+4' for '--threads' (0 to 1024; 0: one per processor)"),
      Refuses({"-T", "4x", "--help"},
              "invalid thread count '4x' for '-T' (0 to 1024; 0: one per processor)"),
      Refuses({"--threads=", "a.dic"}, "option '--threads' needs a value"),
      // The progress display: the last of the two wins; --no-progress goes
      // with any mode, --progress only where blocks are counted.
      Runs({"--progress", "a.dic"},
           {.classic = false, .progress = ProgressChoice::kShown, .operands = {"a.dic"}}),
      Runs({"-q", "--progress", "-d", "out", "a.dic", "b.dic"},
           {.classic = false, .quiet = true, .progress = ProgressChoice::kShown,
            .directory = "out", .operands = {"a.dic", "b.dic"}}),
      Runs({"--progress", "--no-progress", "a.dic"},
           {.classic = false, .progress = ProgressChoice::kHidden, .operands = {"a.dic"}}),
      Runs({"--no-progress", "-t", "a.dic", "--progress"},
           {.mode = Mode::kTest, .classic = false, .progress = ProgressChoice::kShown,
            .operands = {"a.dic"}}),
      Runs({"-l", "--no-progress", "a.dic"},
           {.mode = Mode::kList, .classic = false, .progress = ProgressChoice::kHidden,
            .operands = {"a.dic"}}),
      Runs({"-p", "xml", "--progress", "--no-progress", "a.dic"},
           {.mode = Mode::kPipe, .classic = false, .progress = ProgressChoice::kHidden,
            .operands = {"a.dic"}}),

      // Faulty arguments.
      Refuses({"-x"}, "unknown option '-x'"),
      // "-" is standard input, which has no name to make a directory from.
      Refuses({"-"}, "'-' needs an output directory: vorlex [options] - OUTPUT_DIR"),
      Refuses({"-x.dic"}, "unknown option '-x'"),
      Refuses({"a.dic", "-qx"}, "unknown option '-x'"),
      Refuses({"-v", "a.dic"}, "unknown option '-v'"),
      Refuses({"-\xc3\xa9", "a.dic"}, "unknown option '-\xc3\xa9'"),
      Refuses({"--bogus", "a.dic"}, "unknown option '--bogus'"),
      Refuses({"--bogus=1", "a.dic"}, "unknown option '--bogus'"),
      Refuses({"--=x", "a.dic"}, "unknown option '--=x'"),
      Refuses({"--Help"}, "unknown option '--Help'"),
      Refuses({"--dir=out", "a.dic"}, "unknown option '--dir'"),
      Refuses({"--quiet=yes", "a.dic"}, "option '--quiet' takes no value"),
      Refuses({"a.dic", "-d"}, "option '-d' needs a value"),
      Refuses({"a.dic", "-qd"}, "option '-d' needs a value"),
      Refuses({"a.dic", "--directory"}, "option '--directory' needs a value"),
      Refuses({"--directory=", "a.dic"}, "option '--directory' needs a value"),
      Refuses({"-d", "", "a.dic"}, "option '-d' needs a value"),
      Refuses({"a.dic", "-e"}, "option '-e' needs a value"),
      Refuses({"a.dic", "--charset"}, "option '--charset' needs a value"),
      Refuses({"a.dic", "-p"}, "option '-p' needs a value"),
      Refuses({"a.dic", "--pipe="}, "option '--pipe' needs a value"),
      Refuses({"-p", "da4", "a.dic"},
              "unknown part 'da4' for '-p' (xml, da0, da1, da2, da3 or words)"),
      Refuses({"--pipe=XML", "a.dic"},
              "unknown part 'XML' for '--pipe' (xml, da0, da1, da2, da3 or words)"),

      // Options that do not go together.
      Refuses({"-l", "-t", "a.dic"}, "'-t' cannot be used with '-l'"),
      Refuses({"-lt", "a.dic"}, "'-t' cannot be used with '-l'"),
      Refuses({"--test", "-p", "xml", "a.dic"}, "'-p' cannot be used with '--test'"),
      Refuses({"-p", "xml", "--list", "a.dic"}, "'--list' cannot be used with '-p'"),
      Refuses({"-p", "xml", "-p", "da0", "a.dic"}, "'-p' given twice"),
      Refuses({"-d", "x", "--directory=y", "a.dic"}, "'--directory' given twice"),
      Refuses({"-e", "cp1252", "-e", "cp1252", "a.dic"}, "'-e' given twice"),
      Refuses({"--json", "-p", "xml", "a.dic"}, "'--json' cannot be used with '-p'"),
      Refuses({"-l", "-d", "out", "a.dic"}, "'-d' cannot be used with '-l'"),
      Refuses({"--directory=out", "-t", "a.dic"}, "'--directory' cannot be used with '-t'"),
      Refuses({"-p", "xml", "-dout", "a.dic"}, "'-d' cannot be used with '-p'"),
      Refuses({"-t", "--force", "a.dic"}, "'--force' cannot be used with '-t'"),
      Refuses({"-p", "words", "-r", "a.dic"}, "'-r' cannot be used with '-p'"),
      Refuses({"-l", "a.dic", "/raw"}, "'/raw' cannot be used with '-l'"),
      Refuses({"-z", "a.dic"}, "'-z' needs '-p words'"),
      Refuses({"--null", "-p", "da3", "a.dic"}, "'--null' needs '-p words'"),
      Refuses({"-p", "xml", "-qz", "a.dic"}, "'-z' needs '-p words'"),
      Refuses({"-lz", "a.dic"}, "'-z' needs '-p words'"),
      Refuses({"--null=1", "-p", "words", "a.dic"}, "option '--null' takes no value"),
      Refuses({"-l", "--progress", "a.dic"}, "'--progress' cannot be used with '-l'"),
      Refuses({"--progress", "--pipe=da0", "a.dic"},
              "'--progress' cannot be used with '--pipe'"),
      Refuses({"--progress=1", "a.dic"}, "option '--progress' takes no value"),

      // Packages: how many each mode takes.
      Refuses({"--"}, "missing package"),
      Refuses({"-q"}, "missing package"),
      Refuses({"-q", "/raw"}, "missing package"),
      Refuses({"-d", "out"}, "missing package"),
      Refuses({"-l"}, "missing package"),
      Refuses({"--test", "--json"}, "missing package"),
      Refuses({"-p", "xml"}, "missing package"),
      Refuses({"-q", "a.dic", "out", "extra"}, "extra operand 'extra'"),
      Refuses({"-q", "a.dic", "out", "extra", "/raw"}, "extra operand 'extra'"),
      Refuses({"-p", "xml", "a.dic", "b.dic"}, "extra operand 'b.dic'"),
  };
  // Rows are independent: each is parsed afresh, so their order in the table affects only which
  // failure is reported first.
  for (const Case& c : cases) {
    // Every row is checked by the same few statements, so a failure's line alone would not tell
    // which row it was. The trace lasts until the end of the iteration and covers all the checks
    // below.
    SCOPED_TRACE(Joined(c.arguments));
    const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
    // Fatal, because the message and options mean little under the wrong outcome. It leaves the
    // whole test, not just this row, so later rows stay unchecked until this one passes. The
    // parser's message is added to show why a row that should run was refused.
    ASSERT_EQ(parsed.outcome, c.outcome) << parsed.error;
    // Not fatal, so the options are still compared when only the text differs.
    EXPECT_EQ(parsed.error, c.error);
    if (c.outcome != Outcome::kUsageError) {
      // Comparing the whole structure also catches a field that was set by accident. On failure
      // GoogleTest prints both sides through PrintTo above, which it finds because that function
      // shares the namespace of Options. A field added to Options but not to PrintTo could make
      // this fail with two texts that look the same.
      EXPECT_EQ(parsed.options, c.options);
    }
  }
}

}  // namespace
}  // namespace vorlex
