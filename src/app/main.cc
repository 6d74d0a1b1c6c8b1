// vorlex: unpacks a dictionary package into a new directory.
#include "app/command_line.h"
#include "app/extraction_run.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#include <csignal>
#endif

#ifdef _WIN32

// The arguments come from the raw command line, split by the tool's own
// rules; its copy lives as long as the process.
int main() {
  const char* line = ::GetCommandLineA();
  char* copy = static_cast<char*>(::HeapAlloc(::GetProcessHeap(), 0, ::lstrlenA(line) + 1));
  if (copy != nullptr) ::lstrcpyA(copy, line);
  vorlex::ArgumentTable arguments;
  const int32_t count = vorlex::SplitCommandLine(copy, arguments);
  return vorlex::RunExtraction(vorlex::SystemPlatform(), arguments, count);
}

#else

int main(int argc, char** argv) {
  // A closed standard output must not end the run halfway through a file.
  std::signal(SIGPIPE, SIG_IGN);
  // Text is converted to the character set of the user's locale.
  std::setlocale(LC_CTYPE, "");
  vorlex::ArgumentTable arguments;
  const int32_t count = vorlex::TakeSplitArguments(argc, argv, arguments);
  return vorlex::RunExtraction(vorlex::SystemPlatform(), arguments, count);
}

#endif
