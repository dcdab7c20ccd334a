#pragma once
// The one streamed run of the application: a user command whose output reaches the page as
// events while it runs. A new run stops the one before it, so at most one runs at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "base/env_record.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "base/task_group.hpp"

namespace tv::runner {

// One notification about the running command: "info" (the command line), "stdout" and
// "stderr" chunks as they arrive, and one final "exit" with the code and the run time.
struct Event {
  std::string stream;
  std::string data;
  std::int64_t exitCode = 0;
  std::int64_t millis = 0;

  bool operator==(const Event&) const = default;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("stream", &Event::stream), json::field("data", &Event::data),
                      json::field("exitCode", &Event::exitCode),
                      json::field("millis", &Event::millis)};
  }
};

// Receives a run's events; called from several threads, one at a time per stream.
using Sink = std::function<void(const Event&)>;

class Runner {
 public:
  Runner() = default;
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  // Stops the current run; the task group then waits until every run's task has ended.
  ~Runner();

  // Stops the current run (waiting for its "exit", at most 3 seconds), then runs `line` with
  // the environment's shell in `dir`. Returns once the process has started; its output and
  // exit arrive at `sink`. Starts are serialised as a whole, so a Stop always reaches every
  // child that a Start launched.
  Status Start(const Env& env, std::string_view dir, std::string_view line, Sink sink);

  // Ends the current run's process tree and waits for its "exit" (at most 3 seconds). False
  // when nothing was running.
  bool Stop();

  // Stop, and refuse every later Start: the application is shutting down.
  void Close();

  struct Run;

 private:
  void finished(const std::shared_ptr<Run>& run);

  std::mutex mu_;
  std::shared_ptr<Run> cur_;
  bool closed_ = false;
  TaskGroup tasks_;  // each run's waiter; last, so it is joined before the rest goes
};

}  // namespace tv::runner
