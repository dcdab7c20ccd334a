// The child the Windows tests start in place of the shell commands the POSIX tests use: each
// argument is an action, done in order.
//   out:TEXT err:TEXT   TEXT and a line break on standard output / error
//   env:NAME            the variable's value (or "<unset>") on a line of its own
//   cwd                 the current folder on a line of its own
//   cat                 standard input copied to standard output until it ends
//   args                every later argument on a line of its own; nothing after it is an action
//   spawn               starts a copy of this program that sleeps, holding none of this one's
//                       standard streams; prints its process id
//   conout:TEXT         TEXT written to the console itself (CONOUT$), not to a standard handle
//   sleep               sleeps five minutes
//   exit:N              ends with exit code N
// shellapi.h needs the types windows.h defines.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/win_text.hpp"

namespace {

using tv::platform::narrow;
using tv::platform::widen;

void put(DWORD which, std::string_view text) {
  HANDLE h = ::GetStdHandle(which);
  DWORD n = 0;
  while (!text.empty() && ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr))
    text.remove_prefix(n);
}

void line(std::string_view text) {
  put(STD_OUTPUT_HANDLE, std::string(text) + "\n");
}

std::wstring ownPath() {
  wchar_t buf[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::wstring(buf, n);
}

void spawnSleeper() {
  std::wstring cmd = L"\"" + ownPath() + L"\" sleep";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;  // none: a reader of ours must not wait on the grandchild
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi)) {
    line("spawn failed");
    std::exit(90);
  }
  line(std::to_string(pi.dwProcessId));
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

void copyInput() {
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  char buf[65536];
  DWORD n = 0;
  while (::ReadFile(in, buf, sizeof buf, &n, nullptr) && n > 0)
    put(STD_OUTPUT_HANDLE, std::string_view(buf, n));
}

void toConsole(std::string_view text) {
  HANDLE con = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (con == INVALID_HANDLE_VALUE) std::exit(91);
  const std::wstring wide = widen(text);
  DWORD n = 0;
  ::WriteConsoleW(con, wide.data(), static_cast<DWORD>(wide.size()), &n, nullptr);
  ::CloseHandle(con);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = narrow(argv[i]);
    const auto colon = arg.find(':');
    const std::string verb = arg.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : arg.substr(colon + 1);
    if (verb == "out") {
      line(value);
    } else if (verb == "err") {
      put(STD_ERROR_HANDLE, value + "\n");
    } else if (verb == "env") {
      const wchar_t* v = ::_wgetenv(widen(value).c_str());
      line(v ? narrow(v) : "<unset>");
    } else if (verb == "cwd") {
      wchar_t buf[MAX_PATH];
      line(narrow(std::wstring_view(buf, ::GetCurrentDirectoryW(MAX_PATH, buf))));
    } else if (verb == "cat") {
      copyInput();
    } else if (verb == "args") {
      for (++i; i < argc; ++i)
        line(narrow(argv[i]));
    } else if (verb == "spawn") {
      spawnSleeper();
    } else if (verb == "conout") {
      toConsole(value);
    } else if (verb == "sleep") {
      ::Sleep(300000);
    } else if (verb == "exit") {
      return std::atoi(value.c_str());
    } else {
      put(STD_ERROR_HANDLE, "unknown action " + arg + "\n");
      return 99;
    }
  }
  return 0;
}
