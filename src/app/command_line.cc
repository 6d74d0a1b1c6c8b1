/*
 * Fills an ArgumentTable in one of two ways: by cutting a raw line in place, so that entries point
 * into the line and it must outlive them, or by copying argv's pointers.
 */
#include "app/command_line.h"

namespace vorlex {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int32_t SplitCommandLine(char* line, ArgumentTable& table) {
  table.entries[0] = nullptr;
  if (line == nullptr) return 0;

  char* at = line;
  if (*at == '"') {
    table.entries[0] = ++at;
    while (*at != '\0' && *at != '"') ++at;
    if (*at == '\0') return 0;
    *at++ = '\0';
  } else {
    table.entries[0] = at;
    while (*at != '\0' && !IsBlank(*at)) ++at;
    if (*at != '\0') *at++ = '\0';
  }

  int32_t count = 1;
  for (;;) {
    while (IsBlank(*at)) ++at;
    if (*at == '\0') return count;

    // A quote groups only where an argument starts, and its closing quote ends it: v "a b"c d"e
    // gives v, a b, c and d"e.
    const bool quoted = *at == '"';
    if (quoted) ++at;
    table.entries[count++] = at;
    table.entries[count] = nullptr;
    while (*at != '\0' && (quoted ? *at != '"' : !IsBlank(*at))) ++at;
    if (*at == '\0') return count;
    *at++ = '\0';
    // At 128 the null just stored is in entries[128], the last slot.
    if (count == kMaxArguments + 1) return count;
  }
}

int32_t TakeSplitArguments(int argc, char** argv, ArgumentTable& table) {
  table.entries[0] = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  int32_t count = 1;
  for (int i = 1; i < argc && count <= kMaxArguments; ++i) {
    table.entries[count++] = argv[i];
  }
  table.entries[count] = nullptr;
  return count;
}

}  // namespace vorlex
