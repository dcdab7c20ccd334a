// For the Windows tests: starts the test child, asleep, through the platform layer, prints its
// process id and ends at once without any clean-up, as a crash would. The job object that
// holds every child must take the child with it.
#include <windows.h>

#include <cstdio>

#include "platform/process.hpp"
#include "platform/test_child_win32.hpp"

int main() {
  using namespace tv::platform;
  auto child = Process::start({.program = utf8(testChildPath()), .args = {"sleep"}});
  if (!child) {
    std::fprintf(stderr, "%s\n", child.error().text.c_str());
    return 2;
  }
  std::printf("%ld\n", child->pid());
  std::fflush(stdout);
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return 3;
}
