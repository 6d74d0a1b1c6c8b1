// Runs the whole extraction in process, on a MemoryPlatform.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/extraction_run.h"
#include "memory_platform.h"
#include "stage_forwarder.h"

namespace vorlex::testing {

// arguments excludes the program name. The platform learns each stage the
// run reaches, for faults and signals that wait for one.
inline int RunInMemory(MemoryPlatform& platform, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "vorlex");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  ArgumentTable table;
  const int32_t count = TakeSplitArguments(static_cast<int>(argv.size()), argv.data(), table);
  StageForwarder stages(platform);
  return RunExtraction(platform, table, count, &stages);
}

}  // namespace vorlex::testing
