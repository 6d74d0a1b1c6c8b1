// Starts a program with exactly the raw command line given in the variable
// VORLEX_COMMAND_LINE, so that tests can show how vorlex.exe splits it:
//   vorlex_launch.exe <program.exe>
// Exits with the program's exit code; 125 or 126 when it could not start it.
#include <windows.h>

int main(int argc, char** argv) {
  if (argc != 2) return 125;
  static char line[32768];
  const DWORD length = ::GetEnvironmentVariableA("VORLEX_COMMAND_LINE", line, sizeof line);
  if (length == 0 || length >= sizeof line) return 125;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(argv[1], line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return 126;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 126;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
