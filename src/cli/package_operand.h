// A package operand of the command line as the source to read: "-" stands
// for standard input, as it does for most tools that read files.
#pragma once

#include <string>

#include "package/package_file.h"

namespace vorlex {

// The operand that stands for standard input where a package's path goes.
inline constexpr char kStandardInputName[] = "-";

// Standard input for kStandardInputName, else the file the operand names.
inline PackageSource SourceOfOperand(const std::string& operand) {
  return operand == kStandardInputName ? PackageSource::StandardInput() : PackageSource(operand);
}

}  // namespace vorlex
