// The words of the usage errors: the options parser and the options form
// say which problem it is and name the spellings; what the user reads is
// made here.
#pragma once

#include <string>
#include <string_view>

#include "failure/failure_table.h"

namespace vorlex {

inline std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

inline std::string UnknownOption(std::string_view spelling) {
  return "unknown option " + Quoted(spelling);
}
inline std::string TakesNoValue(std::string_view spelling) {
  return "option " + Quoted(spelling) + " takes no value";
}
inline std::string NeedsValue(std::string_view spelling) {
  return "option " + Quoted(spelling) + " needs a value";
}
inline std::string UnknownPart(std::string_view part, std::string_view spelling) {
  return "unknown part " + Quoted(part) + " for " + Quoted(spelling) +
         " (xml, da0, da1, da2, da3 or words)";
}
// value for -T, or VORLEX_THREADS's (spelling then names the variable).
inline std::string InvalidThreadCount(std::string_view value, std::string_view spelling) {
  return "invalid thread count " + Quoted(value) + " for " + Quoted(spelling) +
         " (0 to 1024; 0: one per processor)";
}
inline std::string GivenTwice(std::string_view spelling) { return Quoted(spelling) + " given twice"; }
inline std::string CannotBeUsedWith(std::string_view spelling, std::string_view other) {
  return Quoted(spelling) + " cannot be used with " + Quoted(other);
}
inline std::string NeedsPipedWords(std::string_view spelling) {
  return Quoted(spelling) + " needs '-p words'";
}
inline constexpr char kMissingPackage[] = "missing package";
inline std::string ExtraOperand(std::string_view operand) {
  return "extra operand " + Quoted(operand);
}

// Standard input, "-" as a package, can be read once and has no name to
// derive an output directory from.
inline constexpr char kStandardInputTwice[] =
    "'-' given twice (standard input can be read only once)";
inline constexpr char kStandardInputNeedsDirectory[] =
    "'-' needs an output directory: vorlex [options] - OUTPUT_DIR";
inline constexpr char kStandardInputAsOutputDirectory[] =
    "'-' cannot be the output directory (write './-' for a directory of that name)";

inline constexpr char kUnknownCharsetError[] = "unknown character set";
// For a set that does not write ASCII as itself, or writes escape or shift
// bytes (ISO-2022-JP): "character set 'UTF-16'"
// or "the locale's character set 'UTF-16'", the reason, then the advice.
inline constexpr char kCharsetError[] = "character set";
inline constexpr char kLocaleCharsetError[] = "the locale's character set";
inline constexpr char kNotAsciiReason[] =
    " does not write ASCII as itself, one byte a character, and the rest without"
    " escape or shift bytes";
inline constexpr char kAsciiCharsetAdvice[] =
    " (UTF-8, windows-1251, ISO-8859-5, KOI8-R, Shift_JIS, GB18030, EUC-JP and"
    " the like do)";
inline constexpr char kLocaleAsciiCharsetAdvice[] =
    "; choose one that does with '-e' (UTF-8, windows-1251, KOI8-R, ...)";

inline std::string UnknownCharset(std::string_view name) {
  return std::string(RowOf(Failure::kUnknownCharset).words) + " " + Quoted(name);
}
// chosen: named with -e, else the locale's.
inline std::string CharsetNotAscii(std::string_view name, bool chosen) {
  return std::string(chosen ? kCharsetError : kLocaleCharsetError) + " " + Quoted(name) +
         kNotAsciiReason + (chosen ? kAsciiCharsetAdvice : kLocaleAsciiCharsetAdvice);
}

// A data part is binary: shown on a terminal it would be noise, or drive
// the terminal with the control bytes among it.
inline std::string BinaryToTerminal(std::string_view part) {
  return "part " + Quoted(part) +
         " is binary and standard output is a terminal: send it to a file ('> FILE') or a"
         " program ('| COMMAND')";
}

}  // namespace vorlex
