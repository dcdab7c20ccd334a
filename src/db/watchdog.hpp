#pragma once
// Calls a function once a time limit passes, unless the watchdog ends first.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tv::db {

class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::function<void()> onExpiry)
      : thread_([this, limit, fn = std::move(onExpiry)](std::stop_token stop) {
          std::unique_lock lock(mu_);
          if (cv_.wait_for(lock, stop, limit, [] { return false; }) || stop.stop_requested())
            return;
          expired_ = true;
          fn();
        }) {}
  Watchdog(const Watchdog&) = delete;
  ~Watchdog() {
    thread_.request_stop();
    thread_.join();
  }
  bool expired() const { return expired_; }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::atomic<bool> expired_ = false;
  std::jthread thread_;  // last: starts after the members it uses exist
};

}  // namespace tv::db
