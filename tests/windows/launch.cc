// Starts a program with exactly the raw command line given in the variable
// VORLEX_COMMAND_LINE, so that tests can show how vorlex.exe splits it:
//   vorlex_launch.exe <program.exe>
// Wide throughout, so that a line in any script arrives unchanged.
// Exits with the program's exit code; 125 or 126 when it could not start it.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 125;
  static wchar_t line[32768];
  const DWORD capacity = sizeof line / sizeof line[0];
  const DWORD length = ::GetEnvironmentVariableW(L"VORLEX_COMMAND_LINE", line, capacity);
  if (length == 0 || length >= capacity) return 125;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(argv[1], line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return 126;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 126;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
