/*
 * Implements Events for the tests: each Data and Exit report is stored under one mutex, keyed by
 * session id, and a condition variable wakes anyone waiting, so text, waitText and waitExit can
 * read the results back from the test thread. unsent and unit are atomics so that a test can
 * change them while the session reader threads are calling unsentBytes and Data.
 */
#pragma once
// What the terminal tests share: a recorder of what the sessions report.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "term/manager.hpp"

namespace tv::term {

// Collects what the sessions report, and checks the order promise: nothing after "exit".
class Recorder : public Events {
 public:
  AckUnit Data(const std::string& id, std::string text) override {
    std::lock_guard lock(mu);
    // The flag is never reset, so a test that reuses an id must first clear exits, as
    // DuplicateAndUnknownIds does.
    if (exits.contains(id)) dataAfterExit = true;
    chunks[id].push_back(std::move(text));
    changed.notify_all();
    return unit;
  }
  void Exit(const std::string& id, std::int64_t code) override {
    std::lock_guard lock(mu);
    exits[id] = code;
    changed.notify_all();
  }
  std::size_t unsentBytes(const std::string&) const override { return unsent; }

  std::string text(const std::string& id) {
    std::lock_guard lock(mu);
    std::string all;
    for (const auto& c : chunks[id])
      all += c;
    return all;
  }
  bool waitText(const std::string& id, const std::string& want,
                std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mu);
    // The predicate joins all chunks again on each wakeup, so a wanted text split over two frames,
    // such as "1 2" then "\r\n", still matches.
    return changed.wait_for(lock, limit, [&] {
      std::string all;
      for (const auto& c : chunks[id])
        all += c;
      return all.find(want) != std::string::npos;
    });
  }
  std::optional<std::int64_t> waitExit(const std::string& id,
                                       std::chrono::seconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mu);
    // This returns nullopt when the limit passes with no exit. Otherwise the lock is still held,
    // so exits[id] is read as the predicate found it.
    if (!changed.wait_for(lock, limit, [&] { return exits.contains(id); })) return std::nullopt;
    return exits[id];
  }

  std::mutex mu;
  std::condition_variable changed;
  std::map<std::string, std::vector<std::string>> chunks;
  std::map<std::string, std::int64_t> exits;
  bool dataAfterExit = false;
  std::atomic<std::size_t> unsent{0};
  std::atomic<AckUnit> unit{AckUnit::utf16};  // how the page counts what it acknowledges
};

}  // namespace tv::term
