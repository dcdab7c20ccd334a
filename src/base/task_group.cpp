#include "base/task_group.hpp"

#include <utility>

namespace tv {

TaskGroup::~TaskGroup() {
  std::list<Task> all;
  {
    std::unique_lock lock(mu_);
    idle_.wait(lock, [&] { return running_ == 0; });
    all.swap(tasks_);
  }
  for (auto& t : all)
    t.thread.join();
}

std::list<TaskGroup::Task> TaskGroup::reapEnded() {
  std::list<Task> ended;
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    auto next = std::next(it);
    if (it->ended) ended.splice(ended.end(), tasks_, it);
    it = next;
  }
  return ended;
}

void TaskGroup::spawn(std::move_only_function<void()> task) {
  std::list<Task> ended;
  {
    std::lock_guard lock(mu_);
    ended = reapEnded();
    tasks_.emplace_back();
    Task& slot = tasks_.back();
    ++running_;
    // The list never moves its elements, so the slot stays valid until the task marks it.
    slot.thread = std::thread([this, &slot, task = std::move(task)]() mutable {
      task();
      task = nullptr;  // what the task holds goes before the group can count it as ended
      std::lock_guard lock(mu_);
      slot.ended = true;
      --running_;
      // Under the lock: the destructor may go on as soon as it sees the count reach zero.
      idle_.notify_all();
    });
  }
  // Their threads have only the return left to run.
  for (auto& t : ended)
    t.thread.join();
}

bool TaskGroup::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  return idle_.wait_for(lock, limit, [&] { return running_ == 0; });
}

std::size_t TaskGroup::running() const {
  std::lock_guard lock(mu_);
  return running_;
}

}  // namespace tv
