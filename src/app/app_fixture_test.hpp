#pragma once
// What the App tests that run the whole application share: the stand-in programs on PATH, a
// configuration folder of their own, and a shell that records every event the page would get.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/operations.hpp"
#include "app/shell_context.hpp"

namespace tv::app::testing {

// Every event as the page receives it, name and arguments. Hold `mu` to read `events`.
struct PageEvents : ShellContext {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::pair<std::string, boost::json::array>> events;

  void emit(std::string_view event, boost::json::array args) override {
    std::lock_guard lock(mu);
    events.emplace_back(std::string(event), std::move(args));
    cv.notify_all();
  }
  void quit() override {}

  // Waits until `ready` (called with `mu` held) is true; false after `limit`.
  bool waitFor(const std::function<bool()>& ready,
               std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    std::unique_lock lock(mu);
    return cv.wait_for(lock, limit, ready);
  }
  // The arguments of the first event of that name whose JSON text holds `needle`.
  std::optional<boost::json::array> waitEvent(const std::string& name, const std::string& needle) {
    std::optional<boost::json::array> found;
    waitFor([&] {
      for (const auto& [n, args] : events)
        if (n == name && boost::json::serialize(args).find(needle) != std::string::npos) {
          found = args;
          return true;
        }
      return false;
    });
    return found;
  }
  // The "run:event" records so far, once an "exit" is the last of them (or after `limit`).
  std::vector<boost::json::value> untilExit(
      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::vector<boost::json::value> run;
    waitFor(
        [&] {
          run = runEventsLocked();
          return !run.empty() && run.back().at("stream") == "exit";
        },
        limit);
    return run;
  }
  std::vector<boost::json::value> runEvents() {
    std::lock_guard lock(mu);
    return runEventsLocked();
  }
  void clear() {
    std::lock_guard lock(mu);
    events.clear();
  }

 private:
  std::vector<boost::json::value> runEventsLocked() const {
    std::vector<boost::json::value> run;
    for (const auto& [name, args] : events)
      if (name == "run:event" && args.size() == 1) run.push_back(args[0]);
    return run;
  }
};

// The stand-in programs of the environment tests (wsl.exe among them) come first on PATH.
inline void useTestPrograms() {
  static const bool set = [] {
    const std::string path = std::string(TALVORO_ENV_TESTDATA "/bin:") + std::getenv("PATH");
    return ::setenv("PATH", path.c_str(), 1) == 0;
  }();
  (void)set;
}

// An App on a configuration folder of its own, started with a recording shell.
class AppFixture : public ::testing::Test {
 protected:
  // Makes the folder, whose name starts with "talvoro-" and `name`.
  void makeFolder(const std::string& name) {
    useTestPrograms();
    dir = std::filesystem::temp_directory_path() /
          ("talvoro-" + name + "-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
  }
  void writeSettings(const std::string& json) { std::ofstream(dir / "settings.json") << json; }
  // Writes the settings and starts the App.
  void startApp(const std::string& settings) {
    writeSettings(settings);
    auto store = config::NewStoreIn(dir);
    ASSERT_TRUE(store) << store.error().text;
    app = std::make_unique<App>(std::move(*store));
    app->startup(page);
    catalogue = makeCatalogue(*app);
  }
  void TearDown() override {
    if (app) app->shutdown(page);
    app.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  PageEvents page;
  std::unique_ptr<App> app;
  Catalogue catalogue;
};

}  // namespace tv::app::testing
