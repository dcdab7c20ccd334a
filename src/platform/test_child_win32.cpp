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
//
// Named wsl.exe, it stands in for Windows' wsl.exe in the tests of what runs in WSL. It knows
// the distributions Ubuntu and Debian (plus the utility ones of Docker Desktop and Podman) and
// lists them as wsl.exe does (UTF-16LE, CRLF) for "-l -q". For
// "-d D [--cd P] --exec|-e|-- [env NAME=VALUE...] PROGRAM ARGS..." it plays the Linux side with
// HOME set to TALVORO_WSL_HOME (else /home/ana): PROGRAM "tv-child" does the actions above
// ("cwd" then prints P); "bash -lc LINE" does LINE's space-separated actions, except that the
// line printf %s "$HOME" prints the home. Anything else is a program Linux does not have.
// shellapi.h needs the types windows.h defines.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The process's own variable, which SetEnvironmentVariableW changes (the C runtime's copy does
// not follow it).
std::optional<std::string> variable(std::string_view name) {
  const std::wstring wide = widen(name);
  const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  value.resize(::GetEnvironmentVariableW(wide.c_str(), value.data(), n));
  return narrow(value);
}

// The folder "cwd" prints in place of the current one: the Linux folder of a WSL run.
std::optional<std::string> linuxFolder;

// Does the actions of args[from..]; the exit code when one ends the program.
std::optional<int> act(const std::vector<std::string>& args, std::size_t from) {
  for (std::size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto colon = arg.find(':');
    const std::string verb = arg.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : arg.substr(colon + 1);
    if (verb == "out") {
      line(value);
    } else if (verb == "err") {
      put(STD_ERROR_HANDLE, value + "\n");
    } else if (verb == "env") {
      line(variable(value).value_or("<unset>"));
    } else if (verb == "cwd") {
      wchar_t buf[MAX_PATH];
      line(linuxFolder.value_or(
          narrow(std::wstring_view(buf, ::GetCurrentDirectoryW(MAX_PATH, buf)))));
    } else if (verb == "cat") {
      copyInput();
    } else if (verb == "args") {
      for (++i; i < args.size(); ++i)
        line(args[i]);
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
  return std::nullopt;
}

// wsl.exe's messages are UTF-16LE, as the real one writes them.
void putUtf16(DWORD which, std::string_view text) {
  const std::wstring wide = widen(text);
  put(which, std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
}

int standInWsl(const std::vector<std::string>& args) {
  if (args.size() >= 2 && (args[1] == "-l" || args[1] == "--list")) {
    if (args.size() < 3 || (args[2] != "-q" && args[2] != "--quiet")) {
      put(STD_ERROR_HANDLE, "wsl.exe stand-in: only -l -q\n");
      return 2;
    }
    putUtf16(STD_OUTPUT_HANDLE,
             "Ubuntu\r\ndocker-desktop\r\ndocker-desktop-data\r\nDebian\r\n"
             "podman-machine-default\r\n");
    return 0;
  }
  if (args.size() < 3 || (args[1] != "-d" && args[1] != "--distribution")) {
    put(STD_ERROR_HANDLE, "wsl.exe stand-in: unsupported arguments\n");
    return 2;
  }
  if (args[2] != "Ubuntu" && args[2] != "Debian") {
    putUtf16(STD_ERROR_HANDLE,
             "There is no distribution with the supplied name.\r\n"
             "Error code: Wsl/Service/WSL_E_DISTRO_NOT_FOUND\r\n");
    return 1;
  }
  std::size_t i = 3;
  if (i + 1 < args.size() && args[i] == "--cd") {
    linuxFolder = args[i + 1];
    i += 2;
  }
  const std::string home = variable("TALVORO_WSL_HOME").value_or("/home/ana");
  ::SetEnvironmentVariableW(L"HOME", widen(home).c_str());
  if (i >= args.size() || (args[i] != "--exec" && args[i] != "-e" && args[i] != "--")) {
    put(STD_ERROR_HANDLE, "wsl.exe stand-in: expected --exec or --\n");
    return 2;
  }
  ++i;
  if (i < args.size() && args[i] == "env") {
    for (++i; i < args.size() && args[i].find('=') != std::string::npos; ++i) {
      const auto eq = args[i].find('=');
      ::SetEnvironmentVariableW(widen(args[i].substr(0, eq)).c_str(),
                                widen(args[i].substr(eq + 1)).c_str());
    }
  }
  if (i < args.size() && args[i] == "tv-child") return act(args, i + 1).value_or(0);
  if (i + 2 < args.size() && args[i] == "bash" && args[i + 1] == "-lc") {
    const std::string& script = args[i + 2];
    if (script == R"(printf %s "$HOME")") {
      put(STD_OUTPUT_HANDLE, home);
      return 0;
    }
    std::vector<std::string> actions{""};
    for (char c : script) {
      if (c == ' ') {
        actions.emplace_back();
      } else {
        actions.back() += c;
      }
    }
    return act(actions, 0).value_or(0);
  }
  put(STD_ERROR_HANDLE, (i < args.size() ? args[i] : std::string()) + ": command not found\n");
  return 127;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i)
    args.push_back(narrow(argv[i]));
  const std::wstring self = ownPath();
  const std::wstring name = self.substr(self.find_last_of(L"\\/") + 1);
  if (::lstrcmpiW(name.c_str(), L"wsl.exe") == 0) return standInWsl(args);
  return act(args, 1).value_or(0);
}
