// The program name and arguments, as one fixed table.
#pragma once

#include <cstdint>

namespace vorlex {

inline constexpr int kMaxArguments = 127;

// Entry 0 is the program name, entries 1 to 127 the arguments; the entry after
// the last argument is null.
struct ArgumentTable {
  const char* entries[kMaxArguments + 2] = {};
};

// Splits a raw command line in place: only space and tab separate arguments,
// a double quote opens and closes one, there is no escape character. Stops
// after 127 arguments. Returns 1 plus the number of arguments, or 0 when line
// is null (its copy could not be made) or the program name's opening quote is
// never closed.
int32_t SplitCommandLine(char* line, ArgumentTable& table);

// Fills the table from arguments the system has already split (argv),
// keeping at most 127 after the program name. Returns the count as above.
int32_t TakeSplitArguments(int argc, char** argv, ArgumentTable& table);

}  // namespace vorlex
