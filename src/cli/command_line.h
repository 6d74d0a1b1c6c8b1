// The program name and arguments, as one table.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlex {

// The classic form reads no more arguments than this; the options form reads
// every one it is given.
inline constexpr int kMaxClassicArguments = 127;

// Entry 0 is the program name, then every argument; the entry after the last
// argument is null.
struct ArgumentTable {
  std::vector<const char*> entries;
};

// Splits a raw command line in place: only space and tab separate arguments,
// a double quote opens and closes one, there is no escape character. Returns
// 1 plus the number of arguments, or 0 when line is null (its copy could not
// be made) or the program name's opening quote is never closed.
int32_t SplitCommandLine(char* line, ArgumentTable& table);

// Fills the table from arguments the system has already split (argv).
// Returns the count as above.
int32_t TakeSplitArguments(int argc, char** argv, ArgumentTable& table);

}  // namespace vorlex
