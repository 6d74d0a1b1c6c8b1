// vorlex: unpacks a dictionary package into a new directory.
#include <string>

#include "cli/command_line.h"
#include "cli/extraction_run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  vorlex::PrepareProcess();
  vorlex::ArgumentTable arguments;
  std::string line;
  // When RawCommandLine gives true, SplitCommandLine cuts line in place and the table points into
  // it, so line must stay alive and unchanged until RunExtraction returns.
  const int32_t count = vorlex::RawCommandLine(line)
                            ? vorlex::SplitCommandLine(line.data(), arguments)
                            : vorlex::TakeSplitArguments(argc, argv, arguments);
  return vorlex::RunExtraction(vorlex::SystemPlatform(), arguments, count);
}
