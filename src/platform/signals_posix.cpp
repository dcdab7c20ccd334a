#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/signals.hpp"

namespace tv::platform {
namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int) {
  const char b = 1;
  // Only async-signal-safe work here: wake the watcher thread.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &b, 1);
}

}  // namespace

void onTerminateRequest(std::function<void()> handler) {
  static std::once_flag once;
  std::call_once(once, [&] {
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    std::thread([h = std::move(handler)] {
      char b;
      while (::read(g_pipe[0], &b, 1) < 0) {
      }
      h();
    }).detach();
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // A peer that goes away (a closed socket or pipe) must end that exchange, not the process.
    ::signal(SIGPIPE, SIG_IGN);
  });
}

void exitNow(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

}  // namespace tv::platform
