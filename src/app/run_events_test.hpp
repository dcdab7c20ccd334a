#pragma once
// A shell for App tests that records the "run:event" arguments as the page would receive them.
#include <boost/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <vector>

#include "app/shell_context.hpp"

namespace tv::app::testing {

struct RunEvents : ShellContext {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<boost::json::value> events;

  void emit(std::string_view event, boost::json::array args) override {
    if (event != "run:event" || args.size() != 1) return;
    std::lock_guard lock(mu);
    events.push_back(args[0]);
    cv.notify_all();
  }
  void quit() override {}
  // The events so far once an "exit" is the last of them (or after `limit`).
  std::vector<boost::json::value> untilExit(
      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mu);
    cv.wait_for(lock, limit,
                [&] { return !events.empty() && events.back().at("stream") == "exit"; });
    return events;
  }
  void clear() {
    std::lock_guard lock(mu);
    events.clear();
  }
};

}  // namespace tv::app::testing
