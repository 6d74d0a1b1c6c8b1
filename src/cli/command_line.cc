/*
 * Builds the argument table, either by cutting a raw command line in place or by taking over the
 * pointers of argv. The entries point into that memory and are not copies of it, so it must
 * outlive the table.
 */
#include "cli/command_line.h"

namespace vorlex {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int32_t SplitCommandLine(char* line, ArgumentTable& table) {
  table.entries.assign(1, nullptr);
  if (line == nullptr) return 0;

  char* at = line;
  if (*at == '"') {
    table.entries[0] = ++at;
    while (*at != '\0' && *at != '"') ++at;
    if (*at == '\0') {
      table.entries[0] = nullptr;
      return 0;
    }
    *at++ = '\0';
  } else {
    table.entries[0] = at;
    while (*at != '\0' && !IsBlank(*at)) ++at;
    if (*at != '\0') *at++ = '\0';
  }

  for (;;) {
    while (IsBlank(*at)) ++at;
    if (*at == '\0') break;

    const bool quoted = *at == '"';
    if (quoted) ++at;
    table.entries.push_back(at);
    while (*at != '\0' && (quoted ? *at != '"' : !IsBlank(*at))) ++at;
    // At the line's own terminator nothing is left to cut, and at must not move past it.
    if (*at == '\0') break;
    *at++ = '\0';
  }
  table.entries.push_back(nullptr);
  // The closing null is not counted: "a b c" makes four entries and returns 3.
  return static_cast<int32_t>(table.entries.size() - 1);
}

int32_t TakeSplitArguments(int argc, char** argv, ArgumentTable& table) {
  table.entries.assign(1, argc > 0 && argv[0] != nullptr ? argv[0] : "");
  for (int i = 1; i < argc; ++i) table.entries.push_back(argv[i]);
  table.entries.push_back(nullptr);
  return static_cast<int32_t>(table.entries.size() - 1);
}

}  // namespace vorlex
