/*
 * Builds the output directory's path from the package path or from an explicit argument, and later
 * cuts it down to the base name for the files. Both builders end in Store, which clears the whole
 * buffer before checking the length, so a refused name is empty and an accepted one is terminated.
 */
#include "app/output_name.h"

#include <cstring>

namespace vorlex {
namespace {

constexpr size_t kSuffixRoom = 4;  // ".xml", appended before the first file

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

size_t LastComponentStart(const char* path, size_t length) {
  size_t start = length;
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  return start;
}

bool Store(const char* text, size_t length, const char* suffix,
           OutputName& name) {
  std::memset(name, 0, kOutputNameSize);
  const size_t suffixLength = std::strlen(suffix);
  // The longest text that fits is 251 characters without a suffix, or 247 with ".out".
  if (length + suffixLength + kSuffixRoom > kOutputNameSize - 1) return false;
  std::memcpy(name, text, length);
  std::memcpy(name + length, suffix, suffixLength);
  return true;
}

}  // namespace

bool DeriveOutputDirectory(const char* packagePath, OutputName& name) {
  const size_t length = std::strlen(packagePath);
  const size_t start = LastComponentStart(packagePath, length);
  // Dots in parent directories do not count: "a.b/c.d.e" becomes "a.b/c".
  const char* dot = std::strchr(packagePath + start, '.');
  if (dot == nullptr) return Store(packagePath, length, ".out", name);
  return Store(packagePath, static_cast<size_t>(dot - packagePath), "", name);
}

bool TakeOutputDirectory(const char* argument, OutputName& name) {
  // At least one character stays, so "/" remains the root instead of becoming empty.
  size_t length = std::strlen(argument);
  while (length > 1 && IsSeparator(argument[length - 1])) --length;
  return Store(argument, length, "", name);
}

void KeepLastComponent(OutputName& name) {
  const size_t length = std::strlen(name);
  const size_t start = LastComponentStart(name, length);
  // The two ranges may overlap, hence memmove; clearing the tail then terminates the shorter name.
  std::memmove(name, name + start, length - start);
  std::memset(name + (length - start), 0, kOutputNameSize - (length - start));
}

}  // namespace vorlex
