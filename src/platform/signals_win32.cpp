#include <windows.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/signals.hpp"

namespace tv::platform {
namespace {

HANDLE g_event = nullptr;

BOOL WINAPI onConsoleEvent(DWORD) {
  // Runs on a thread the system makes for it; the watcher does the work. Returning TRUE for a
  // close event lets the system end the process once the handler returns, so the watcher gets
  // a short while to shut down first.
  ::SetEvent(g_event);
  ::Sleep(4000);
  return TRUE;
}

}  // namespace

void onTerminateRequest(std::function<void()> handler) {
  static std::once_flag once;
  std::call_once(once, [&] {
    g_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_event == nullptr) return;
    std::thread([h = std::move(handler)] {
      ::WaitForSingleObject(g_event, INFINITE);
      h();
    }).detach();
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  });
}

void exitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // No DLL detach or static destructors: other threads may still be inside them.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  for (;;)
    ::Sleep(INFINITE);
}

}  // namespace tv::platform
