#pragma once
// Starting a child on POSIX systems, for process_posix.cpp only. Everything the child needs is
// prepared before the fork: between fork and exec the child may only make system calls.
#include <sys/types.h>

#include <expected>

namespace tv::platform {

struct ChildPlan {
  static constexpr int kDevNull = -1;
  static constexpr int kSameAsOut = -2;

  const char* path = nullptr;
  char* const* argv = nullptr;
  char* const* envp = nullptr;
  // A new session (for a terminal's child), else a new process group; either way the child
  // leads it, so one killpg reaches everything it starts.
  bool newSession = false;
  // When set, opened as the standard streams and, the child leading a session, as its
  // controlling terminal; `stdio` is then unused.
  const char* terminal = nullptr;
  // Per standard stream: a descriptor (above 2) to move there, kDevNull, or kSameAsOut.
  int stdio[3] = {kDevNull, kDevNull, kDevNull};
  const char* dir = nullptr;  // working folder, or this process's own
  // Programs opened for the user (a browser, the file manager) stay when we end; everything
  // else is killed the moment this process dies, however it dies.
  bool outlivesUs = false;
};

// The child's process id, or the errno of what failed: the fork, or in the child any step up
// to and including the exec.
std::expected<pid_t, int> spawnChild(const ChildPlan& plan);

// Once a child is reaped its group id may be reused: it is no longer killed when we die.
void childGroupEnded(pid_t pid);

}  // namespace tv::platform
