#include "bridge/call_pool.hpp"

namespace tv::bridge {

CallPool::CallPool(std::chrono::milliseconds idleLimit) : idleLimit_(idleLimit) {}

CallPool::~CallPool() {
  std::unique_lock lock(mu_);
  stopping_ = true;
  wake_.notify_all();
  idleChanged_.wait(lock, [&] { return threads_ == 0; });
}

void CallPool::run(std::function<void()> job) {
  std::lock_guard lock(mu_);
  if (stopping_) return;
  jobs_.push_back(std::move(job));
  // Jobs already queued have claimed idle threads; only a spare idle thread may take this one.
  if (idle_ >= jobs_.size()) {
    wake_.notify_one();
    return;
  }
  ++threads_;
  std::thread([this] { worker(); }).detach();
}

void CallPool::worker() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (jobs_.empty()) {
      ++idle_;
      const bool woke =
          wake_.wait_for(lock, idleLimit_, [&] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (!woke || (stopping_ && jobs_.empty())) break;
    }
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    job();
    job = nullptr;
    lock.lock();
    --busy_;
    idleChanged_.notify_all();
  }
  --threads_;
  // Notify while holding the lock: the destructor may return (and free this object) as
  // soon as it sees the count reach zero.
  idleChanged_.notify_all();
}

bool CallPool::drain(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu_);
  stopping_ = true;
  wake_.notify_all();
  return idleChanged_.wait_for(lock, limit, [&] { return busy_ == 0 && jobs_.empty(); });
}

std::size_t CallPool::threadCount() const {
  std::lock_guard lock(mu_);
  return threads_;
}

}  // namespace tv::bridge
