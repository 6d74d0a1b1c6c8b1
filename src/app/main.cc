// vorlex: unpacks a dictionary package into a new directory.
#include "app/command_line.h"
#include "app/extraction_run.h"
#include "platform/platform.h"

#include <clocale>
#ifndef _WIN32
#include <csignal>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
  // A closed standard output must not end the run halfway through a file.
  std::signal(SIGPIPE, SIG_IGN);
  // Text is converted to the character set of the user's locale.
  std::setlocale(LC_CTYPE, "");
#endif
  vorlex::ArgumentTable arguments;
  const int32_t count = vorlex::TakeSplitArguments(argc, argv, arguments);
  return vorlex::RunExtraction(vorlex::SystemPlatform(), arguments, count);
}
