// The output base name: the output directory's path, later the name of the
// output file being written.
#pragma once

#include <cstddef>

namespace vorlex {

inline constexpr size_t kOutputNameSize = 256;
using OutputName = char[kOutputNameSize];

// Two-argument form: the package path with its last component cut at that
// component's first "." (".out" appended when it has none). Returns false,
// leaving name empty, when the path and the ".xml" that follows it later
// would not fit in 255 characters.
bool DeriveOutputDirectory(const char* packagePath, OutputName& name);

// Three-argument form: the argument as given, trailing separators removed.
// Returns false, leaving name empty, as above.
bool TakeOutputDirectory(const char* argument, OutputName& name);

// Once the directory is the current one, its files are named after its last
// component: keeps only that component in name.
void KeepLastComponent(OutputName& name);

}  // namespace vorlex
