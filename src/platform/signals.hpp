#pragma once
#include <functional>

namespace tv::platform {

// Runs `handler` once, on a thread of its own, when the process receives an interrupt or
// termination request (SIGINT/SIGTERM on POSIX, console close events on Windows). Later
// requests are ignored: shutdown is already under way.
void onTerminateRequest(std::function<void()> handler);

// Ends the process at once with `code`, without running destructors of objects that calls
// still running on other threads may use.
[[noreturn]] void exitNow(int code);

}  // namespace tv::platform
