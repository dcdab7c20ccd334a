#pragma once
// Configuration: settings, workbench state and snippets from the configuration store, and the
// folder named on the command line. The other services read the settings through it.
#include <memory>
#include <mutex>
#include <string>

#include "app/catalogue.hpp"
#include "base/env_record.hpp"
#include "config/store.hpp"

namespace tv::app {

// The settings key their command templates by the environment's kind: exactly "wsl", or
// "windows" for the host.
inline std::string kindOf(const Env& env) {
  return env.isWSL() ? "wsl" : "windows";
}

class ConfigService {
 public:
  // Without a store (tests of the lifecycle) the defaults hold and store operations fail.
  explicit ConfigService(std::unique_ptr<config::Store> store) : store_(std::move(store)) {}

  void bind(Catalogue& c);

  Result<config::Settings> GetSettings();
  config::Settings GetDefaultSettings() const;
  Result<config::ConfigPaths> GetConfigPaths() const;
  Result<std::string> GetSnippets() const;
  // The stored state; the first call after openAtStart also makes that folder the active project.
  config::State GetState();
  Status SaveState(const config::State& state);

  // The folder named on the command line, opened as the active project by the page's start-up.
  Status openAtStart(const std::string& folder);
  // settings.json read afresh, with the one fallback every operation shares (Defaults() and
  // the error, also without a store).
  config::LoadedSettings loadSettings() const;
  // The settings' search exclusions (the defaults' while settings.json is unusable).
  std::string searchExclude() const;
  // Null only without a store.
  config::Store* store() const { return store_.get(); }

 private:
  const std::unique_ptr<config::Store> store_;
  std::mutex startMu_;
  std::string startFolder_;  // consumed by the first GetState
};

}  // namespace tv::app
