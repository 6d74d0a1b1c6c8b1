/*
 * Turns a vector of arguments into a ParsedCommandLine, either options ready to run or the text of
 * a usage error. ReadArguments sorts each argument into an option or an operand and hands options
 * through Apply, which fills options_ and remembers how they were spelled for later messages. Run
 * then decides the outcome in a fixed order: single-argument fault, help or version, classic form,
 * combination of options, operands. The two error strings double as state, since an empty one
 * means no fault so far. ReadThreadCount stands apart, as the environment variable's value is read
 * with it too.
 */
#include "cli/options.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "cli/package_operand.h"
#include "console/usage_texts.h"

namespace vorlex {
namespace {

using Outcome = ParsedCommandLine::Outcome;

const OptionSpelling* FindShort(char name) {
  for (const OptionSpelling& option : kOptionSpellings) {
    // '\0' marks an entry without a short letter, so it must not match as if it were one.
    if (option.shortName != '\0' && option.shortName == name) return &option;
  }
  return nullptr;
}

const OptionSpelling* FindLong(std::string_view name) {
  for (const OptionSpelling& option : kOptionSpellings) {
    // Whole names only: the beginning of a long name does not find its option.
    if (option.longName == name) return &option;
  }
  return nullptr;
}

// False for the bytes of a multi-byte character whether char is signed or not: they are then
// either negative, failing the first test, or 0x80 and up, failing the second. Space counts as
// unprintable here.
bool IsPrintableAscii(char c) { return c > ' ' && c < 0x7f; }

// One pass over the arguments. Faults in a single argument stop the pass at
// once; faults in how arguments combine are kept until help and version have
// had their say.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments)
      : arguments_(arguments) {}

  // Meant for one call per Parser, as the options are moved out into the result. A single-argument
  // fault beats help, so an unknown option next to a help request is still an error.
  ParsedCommandLine Run() {
    ReadArguments();
    if (!lexicalError_.empty()) return Error(lexicalError_);
    if (help_ || version_) {
      // A fresh result, so the other options read and any fault in their combination are dropped.
      // Help wins when both were asked for.
      ParsedCommandLine parsed;
      parsed.options.classic = false;
      parsed.options.mode = help_ ? Mode::kHelp : Mode::kVersion;
      return parsed;
    }
    // Comes before the combination checks, whose errors belong to the options form; the classic
    // form answers a wrong operand count with its own usage outcome.
    if (options_.classic) return Classic();
    if (combinationError_.empty()) CheckCombination();
    if (combinationError_.empty()) CheckOperandCount();
    if (!combinationError_.empty()) return Error(combinationError_);
    ParsedCommandLine parsed;
    parsed.options = std::move(options_);
    return parsed;
  }

 private:
  void ReadArguments() {
    bool optionsEnded = false;
    // The index is a member because TakeNextArgument moves it past an option's value, which this
    // loop must not read again as an argument.
    for (index_ = 0; index_ < arguments_.size() && lexicalError_.empty(); ++index_) {
      const std::string& argument = arguments_[index_];
      // Tested first, so that after the end-of-options mark even text starting with a dash, or the
      // trailing raw switch, is an operand. The exact matches below must likewise stay ahead of
      // the prefix tests, which would take them for options.
      if (optionsEnded) {
        options_.operands.push_back(argument);
      } else if (argument == kStandardInputName) {
        // Only the options form reads standard input.
        options_.classic = false;
        options_.operands.push_back(argument);
      } else if (argument == kEndOfOptions) {
        options_.classic = false;
        optionsEnded = true;
      } else if (argument == kHelpSwitch) {
        options_.classic = false;
        help_ = true;
      } else if (argument.starts_with("--")) {
        options_.classic = false;
        ReadLong(argument);
      } else if (argument.starts_with("-")) {
        options_.classic = false;
        ReadShortCluster(argument);
      } else if (argument == kTrailingRawSwitch && index_ + 1 == arguments_.size()) {
        // Leaves classic as it is, so this switch alone does not select the options form. The same
        // text anywhere but last is an operand.
        options_.raw = true;
        rawSpelling_ = kTrailingRawSwitch;
      } else {
        options_.operands.push_back(argument);
      }
    }
  }

  // "--name", "--name=value" or "--name value".
  void ReadLong(const std::string& argument) {
    // The argument starts with "--", so an equals sign is at index 2 or later and the subtraction
    // below cannot wrap. For "--name=value" it is at 6, and the 4 characters from index 2 give
    // "name".
    const size_t equals = argument.find('=');
    const std::string_view name =
        std::string_view(argument).substr(2, equals == std::string::npos ? std::string::npos
                                                                        : equals - 2);
    // Without the value, so that messages quote the option alone.
    const std::string spelling = "--" + std::string(name);
    const OptionSpelling* option = FindLong(name);
    if (option == nullptr) {
      // "--=x" has no name to show.
      lexicalError_ = UnknownOption(name.empty() ? argument : spelling);
      return;
    }
    if (option->valueName.empty()) {
      // Even an empty value, as in "--name=", is refused for an option that takes none.
      if (equals != std::string::npos) {
        lexicalError_ = TakesNoValue(spelling);
        return;
      }
      Apply(option->id, spelling, "");
      return;
    }
    if (equals != std::string::npos) {
      ApplyWithValue(option->id, spelling, argument.substr(equals + 1));
    } else {
      // The next argument is taken whatever it looks like, even when it starts with a dash.
      ApplyWithValue(option->id, spelling, TakeNextArgument());
    }
  }

  // "-abc", where a letter that takes a value takes the rest of the argument
  // or, when nothing follows it, the next argument.
  void ReadShortCluster(const std::string& argument) {
    if (argument.size() == 1) {
      lexicalError_ = UnknownOption(argument);
      return;
    }
    // If b takes a value in "-abc", a is applied, b gets "c" and the loop ends, so c is not looked
    // up as an option. An equals sign is not special here: it becomes part of the value.
    for (size_t at = 1; at < argument.size(); ++at) {
      const std::string spelling = {'-', argument[at]};
      const OptionSpelling* option = FindShort(argument[at]);
      if (option == nullptr) {
        // A byte of a multi-byte character alone would show as garbage.
        lexicalError_ =
            UnknownOption(IsPrintableAscii(argument[at]) ? spelling : argument);
        return;
      }
      if (option->valueName.empty()) {
        Apply(option->id, spelling, "");
        if (!lexicalError_.empty()) return;
        continue;
      }
      if (at + 1 < argument.size()) {
        ApplyWithValue(option->id, spelling, argument.substr(at + 1));
      } else {
        ApplyWithValue(option->id, spelling, TakeNextArgument());
      }
      return;
    }
  }

  // The next argument, consumed; nullopt when there is none.
  std::optional<std::string> TakeNextArgument() {
    if (index_ + 1 >= arguments_.size()) return std::nullopt;
    // Leaves the index on the consumed argument; the loop in ReadArguments then steps past it.
    return arguments_[++index_];
  }

  void ApplyWithValue(OptionId id, const std::string& spelling,
                      const std::optional<std::string>& value) {
    // A missing value and an empty one are the same fault, so "--name=" fails like a "--name" that
    // ends the line.
    if (!value.has_value() || value->empty()) {
      lexicalError_ = NeedsValue(spelling);
      return;
    }
    Apply(id, spelling, *value);
  }

  void Apply(OptionId id, const std::string& spelling, const std::string& value) {
    switch (id) {
      case OptionId::kHelp:
        // Reading goes on, so a fault in a later argument is still found.
        help_ = true;
        return;
      case OptionId::kVersion:
        version_ = true;
        return;
      case OptionId::kList:
        SetMode(Mode::kList, spelling);
        return;
      case OptionId::kTest:
        SetMode(Mode::kTest, spelling);
        return;
      case OptionId::kPipe:
        SetPipe(spelling, value);
        return;
      case OptionId::kJson:
        options_.json = true;
        jsonSpelling_ = spelling;
        return;
      case OptionId::kRaw:
        options_.raw = true;
        rawSpelling_ = spelling;
        return;
      case OptionId::kQuiet:
        options_.quiet = true;
        return;
      case OptionId::kForce:
        options_.force = true;
        forceSpelling_ = spelling;
        return;
      case OptionId::kDirectory:
        SetOnce(options_.directory, spelling, value);
        directorySpelling_ = spelling;
        return;
      case OptionId::kCharset:
        SetOnce(options_.charset, spelling, value);
        return;
      case OptionId::kNull:
        options_.null = true;
        nullSpelling_ = spelling;
        return;
      case OptionId::kProgress:
        options_.progress = ProgressChoice::kShown;
        return;
      case OptionId::kNoProgress:
        options_.progress = ProgressChoice::kHidden;
        return;
      case OptionId::kStrict:
        options_.strict = true;
        return;
      case OptionId::kThreads:
        // The last one wins, as with --progress: the count changes no
        // output, so an alias's -T may be overridden.
        options_.threads = ReadThreadCount(value);
        // A count of 0 is a value like any other and passes this test. It also keeps
        // RunWithOptions from looking at the environment, which it does only when no count is set.
        if (!options_.threads) lexicalError_ = InvalidThreadCount(value, spelling);
        return;
    }
  }

  void SetPipe(const std::string& spelling, const std::string& value) {
    const PipeItemName* found = nullptr;
    for (const PipeItemName& item : kPipeItemNames) {
      if (item.name == value) found = &item;
    }
    if (found == nullptr) {
      lexicalError_ = UnknownPart(value, spelling);
      return;
    }
    // A second -p would silently drop one of the two parts asked for.
    if (options_.mode == Mode::kPipe) NoteCombinationError(GivenTwice(spelling));
    // Must follow the test for a second part, which looks at the mode: set earlier, a single -p
    // would already count as given twice.
    SetMode(Mode::kPipe, spelling);
    options_.pipe = found->item;
  }

  void SetMode(Mode mode, const std::string& spelling) {
    // The first mode given stays. Repeating it is accepted, while "-l -t" notes that -t cannot be
    // used with -l.
    if (modeSpelling_.empty()) {
      options_.mode = mode;
      modeSpelling_ = spelling;
    } else if (options_.mode != mode) {
      NoteCombinationError(CannotBeUsedWith(spelling, modeSpelling_));
    }
  }

  // A second directory or character set would silently replace the first.
  void SetOnce(std::optional<std::string>& slot, const std::string& spelling,
               const std::string& value) {
    // Giving the same value again is a fault too. The slot is still overwritten, which has no
    // effect as the noted error keeps these options from being returned.
    if (slot.has_value()) NoteCombinationError(GivenTwice(spelling));
    slot = value;
  }

  void NoteCombinationError(std::string error) {
    // Only the first fault is kept, so the order of the checks decides which one the user is told.
    if (combinationError_.empty()) combinationError_ = std::move(error);
  }

  void CheckCombination() {
    // A mode other than extraction was set by SetMode, so modeSpelling_ is filled wherever it is
    // quoted below. Quiet, strict, thread count and character set pass unchecked in every mode.
    const bool extracting = options_.mode == Mode::kExtract;
    if (options_.json && options_.mode == Mode::kPipe) {
      // The part itself is what standard output carries.
      NoteCombinationError(CannotBeUsedWith(jsonSpelling_, modeSpelling_));
    } else if (options_.null &&
               (options_.mode != Mode::kPipe || options_.pipe != PipeItem::kWords)) {
      // Only the word list is written one text after another.
      NoteCombinationError(NeedsPipedWords(nullSpelling_));
    } else if (!extracting && options_.directory.has_value()) {
      NoteCombinationError(CannotBeUsedWith(directorySpelling_, modeSpelling_));
    } else if (!extracting && options_.force) {
      NoteCombinationError(CannotBeUsedWith(forceSpelling_, modeSpelling_));
    } else if (!extracting && options_.raw) {
      NoteCombinationError(CannotBeUsedWith(rawSpelling_, modeSpelling_));
    } else if (options_.progress == ProgressChoice::kShown && !extracting &&
               options_.mode != Mode::kTest) {
      // -l and -p have no blocks to count; --no-progress is harmless anywhere.
      NoteCombinationError(CannotBeUsedWith("--progress", modeSpelling_));
    }
  }

  void CheckOperandCount() {
    const std::vector<std::string>& operands = options_.operands;
    if (operands.empty()) {
      NoteCombinationError(kMissingPackage);
      return;
    }
    // Starting from the actual count means no limit for -l, -t and extraction with -d.
    size_t most = operands.size();
    if (options_.mode == Mode::kPipe) {
      most = 1;
    } else if (options_.mode == Mode::kExtract && !options_.directory.has_value()) {
      most = 2;  // the package and its output directory
    }
    // Names the first operand too many: extracting "a b c" without -d allows 2, so the message is
    // about c.
    if (operands.size() > most) NoteCombinationError(ExtraOperand(operands[most]));
    CheckStandardInput();
  }

  // "-", even after "--", is standard input as a package and nothing else.
  void CheckStandardInput() {
    const std::vector<std::string>& operands = options_.operands;
    // Of two operands in an extraction without -d, the second is a directory and must not be
    // counted as a package. So "- out" passes with one package from standard input, while "-"
    // alone has nothing to name its output after.
    const bool outputDirectoryGiven =
        options_.mode == Mode::kExtract && !options_.directory.has_value() && operands.size() == 2;
    const size_t packages = operands.size() - (outputDirectoryGiven ? 1 : 0);
    size_t fromInput = 0;
    for (size_t i = 0; i < packages; ++i) fromInput += operands[i] == kStandardInputName ? 1 : 0;
    if (outputDirectoryGiven && operands[1] == kStandardInputName) {
      NoteCombinationError(kStandardInputAsOutputDirectory);
    } else if (fromInput > 1) {
      NoteCombinationError(kStandardInputTwice);
    } else if (fromInput == 1 && options_.mode == Mode::kExtract && !outputDirectoryGiven) {
      // With -d too: a package's directory is named after its path.
      NoteCombinationError(kStandardInputNeedsDirectory);
    }
  }

  ParsedCommandLine Classic() {
    ParsedCommandLine parsed;
    // Counted before options_ is moved from.
    const size_t count = options_.operands.size();
    // RunClassic reads the first operand without a check of its own, so kRun must mean there is at
    // least one.
    parsed.outcome = count == 1 || count == 2 ? Outcome::kRun : Outcome::kClassicUsage;
    parsed.options = std::move(options_);
    return parsed;
  }

  ParsedCommandLine Error(const std::string& error) {
    ParsedCommandLine parsed;
    parsed.outcome = Outcome::kUsageError;
    parsed.error = error;
    // Sends the error to RunWithOptions, which prints it; RunClassic would show its usage text
    // instead.
    parsed.options.classic = false;
    return parsed;
  }

  const std::vector<std::string>& arguments_;
  size_t index_ = 0;
  Options options_;
  bool help_ = false;
  bool version_ = false;
  std::string modeSpelling_;  // empty while extracting by default
  std::string jsonSpelling_;
  std::string nullSpelling_;
  std::string rawSpelling_;
  std::string forceSpelling_;
  std::string directorySpelling_;
  // Being non-empty is what ends the pass, so each message stored here must have some text.
  std::string lexicalError_;
  std::string combinationError_;
};

}  // namespace

std::optional<uint32_t> ReadThreadCount(std::string_view text) {
  // The limit is on length, not value: ten characters are refused even if they are leading zeros.
  if (text.empty() || text.size() > 9) return std::nullopt;  // 9 digits cannot overflow
  uint32_t count = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<uint32_t>(c - '0');
  }
  if (count > kMaxThreads) return std::nullopt;
  return count;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // The parser holds only a reference to the arguments, which suffices as it is gone when this
  // returns; the result owns copies of its operands.
  return Parser(arguments).Run();
}

}  // namespace vorlex
