#pragma once
// What the runner tests share: the events of runs, collected from any thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "runner/runner.hpp"

namespace tv::runner {

// Collects events from any thread; waits for a number of "exit" events.
struct Events {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<Event> all;

  Sink sink() {
    return [this](const Event& e) {
      std::lock_guard lock(mu);
      all.push_back(e);
      cv.notify_all();
    };
  }
  int exits() const {
    int n = 0;
    for (const auto& e : all)
      n += e.stream == "exit";
    return n;
  }
  // A copy of the events once `n` runs have ended (fails the test after 10 seconds).
  std::vector<Event> waitExits(int n) {
    std::unique_lock lock(mu);
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return exits() >= n; }))
        << "no exit event";
    return all;
  }
  std::string text(std::string_view stream) {
    std::lock_guard lock(mu);
    std::string out;
    for (const auto& e : all)
      if (e.stream == stream) out += e.data;
    return out;
  }
};

}  // namespace tv::runner
