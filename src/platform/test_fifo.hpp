#pragma once
// For tests of code that must never wait on a named pipe where a file was expected: the pipe,
// and a check that frees a reader stuck on it, so that such a test fails instead of hanging.
// POSIX only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

namespace tv::platform {

struct TestFifo {
  std::string path;
  explicit TestFifo(std::string at) : path(std::move(at)) { ::mkfifo(path.c_str(), 0600); }
  ~TestFifo() { ::unlink(path.c_str()); }
  TestFifo(const TestFifo&) = delete;
  TestFifo& operator=(const TestFifo&) = delete;

  // A reader blocked in opening the pipe gets it, then reads the end of the stream.
  void releaseReaders() const {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
};

// Runs `work` and tells whether it finished within `limit`. When it did not, the pipe's
// readers are released until it does, so the test goes on to report the failure.
template <class Work>
bool finishesPromptly(const TestFifo& fifo, Work&& work,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto done = std::async(std::launch::async, std::forward<Work>(work));
  if (done.wait_for(limit) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    fifo.releaseReaders();
  return false;
}

}  // namespace tv::platform
