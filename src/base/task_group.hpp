#pragma once
// Threads with an owner: each task runs on a thread of its own, and the group joins every one
// of them, at the latest in its destructor. A component keeps its group as its last member, so
// its tasks have ended before anything they use is destroyed. A task must not wait for its own
// group.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace tv {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  // Waits for every task and joins its thread.
  ~TaskGroup();

  // Runs `task` on a new thread. Threads of tasks that have ended are joined here, so a
  // long-lived group keeps only its running ones.
  void spawn(std::move_only_function<void()> task);

  // Blocks until no task runs; false when `limit` passed first.
  bool wait(std::chrono::milliseconds limit);

  std::size_t running() const;

 private:
  struct Task {
    std::thread thread;
    bool ended = false;
  };
  std::list<Task> reapEnded();  // under mu_: the ended tasks, taken out of tasks_

  mutable std::mutex mu_;
  std::condition_variable idle_;
  std::list<Task> tasks_;  // guarded by mu_
  std::size_t running_ = 0;
};

}  // namespace tv
