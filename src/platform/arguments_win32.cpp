/*
 * Ignores argc and argv, splits the process's UTF-16 command line again, and converts every
 * argument after the program name to UTF-8.
 */
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "platform/arguments.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

std::vector<std::string> commandLineArguments(int, char**) {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  // A failed split gives no arguments.
  if (args == nullptr) return out;
  for (int i = 1; i < count; ++i)
    out.push_back(narrow(args[i]));
  ::LocalFree(args);
  return out;
}

}  // namespace tv::platform
