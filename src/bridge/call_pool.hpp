#pragma once
// Each call from the page runs on a thread of its own, so a slow search or git call never
// holds up another call or an event. Threads are reused once their call has finished rather
// than created per call, which keeps a burst of small calls cheap.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tv::bridge {

class CallPool {
 public:
  explicit CallPool(std::chrono::milliseconds idleLimit = std::chrono::seconds(30));
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  // Starts the job at once: on an idle thread when there is one, else on a new thread.
  void run(std::function<void()> job);

  // Stops taking jobs and waits up to `limit` for running ones; true when all finished.
  bool drain(std::chrono::milliseconds limit);

  std::size_t threadCount() const;

 private:
  void worker();

  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::condition_variable idleChanged_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;
  std::size_t busy_ = 0;
  std::size_t threads_ = 0;
  bool stopping_ = false;
  std::chrono::milliseconds idleLimit_;
};

}  // namespace tv::bridge
