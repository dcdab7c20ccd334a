#pragma once
// Where the Windows tests find their child program (test_child_win32.cpp): beside the test.
// Windows only.
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win_text.hpp"

namespace tv::platform {

inline std::filesystem::path testChildPath() {
  wchar_t buf[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return std::filesystem::path(std::wstring(buf, n)).parent_path() / L"talvoro-test-child.exe";
}

// Whether the process with this id still runs, waiting up to five seconds for it to end.
inline bool stillRunning(unsigned long pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return false;
  const bool running = ::WaitForSingleObject(h, 5000) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return running;
}

// wine's taskkill has no /T, so there a tree kill reaches only the direct child.
inline bool underWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace tv::platform
