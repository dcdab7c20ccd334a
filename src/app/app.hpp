#pragma once
// The application object: it owns the long-lived components, answers the page's bound
// operations and follows the window's lifecycle (startup, beforeClose, shutdown).
#include <mutex>
#include <string>
#include <vector>

#include "app/shell_context.hpp"
#include "base/context.hpp"
#include "base/env_record.hpp"

namespace tv::app {

class App {
 public:
  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // ---- lifecycle hooks, called by the window shell ----
  void startup(ShellContext& ctx);
  // True keeps the window open: the page has unsaved work and Quit was not called.
  bool beforeClose(ShellContext& ctx);
  void shutdown(ShellContext& ctx);

  // Emits an event to the page through the shell context kept by startup.
  void emitEvent(std::string_view event, boost::json::array args);

  // ---- bound operations ----
  std::string Version() const;
  void SetDirty(bool dirty);
  void Quit();

  // ---- environments: WSL distributions and paths ----
  Result<std::vector<std::string>> ListDistros();
  Result<std::string> WSLHome(const std::string& distro);
  std::string WSLPath(const std::string& distro, const std::string& linuxPath) const;
  Env EffectiveEnv(const std::string& path, const Env& env) const;

 private:
  ShellContext* ctx_ = nullptr;  // written once by startup, before the page can call
  // Ended at shutdown; every time-limited call derives its context from it.
  Context root_ = Context().withCancel();

  std::mutex closeMu_;
  bool dirty_ = false;
  bool forceClose_ = false;
};

}  // namespace tv::app
