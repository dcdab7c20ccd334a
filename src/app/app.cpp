#include "app/app.hpp"

#include "app/version.hpp"

namespace tv::app {

App::App(std::unique_ptr<config::Store> store) : config_(std::move(store)) {}

App::~App() {
  // Without a shutdown (tests), what still waits on a child ends here, before it is joined.
  root_.cancel();
}

void App::startup(ShellContext& ctx) {
  page_.attach(ctx);
}

bool App::beforeClose(ShellContext& ctx) {
  bool prevent = false;
  {
    std::lock_guard lock(closeMu_);
    prevent = dirty_ && !forceClose_;
  }
  if (prevent) ctx.emit("app:close-requested", {});
  return prevent;
}

void App::shutdown(ShellContext&) {
  // Calls still waiting on a child process (WSL queries, ...) end now, with their trees.
  root_.cancel();
  runs_.close();
  lsp_.LspStopAll();
  terms_.TermCloseAll();
  // Their last events go out while the page can still receive them.
  lsp_.waitIdle(std::chrono::seconds(5));
  terms_.waitIdle(std::chrono::seconds(5));
  db_.close();
}

void App::bind(Catalogue& c) {
  c.add("Version", *this, &App::Version);
  c.add("SetDirty", *this, &App::SetDirty);
  c.add("Quit", *this, &App::Quit);
  config_.bind(c);
  envs_.bind(c);
  files_.bind(c);
  search_.bind(c);
  runs_.bind(c);
  terms_.bind(c);
  lsp_.bind(c);
  info_.bind(c);
  git_.bind(c);
  db_.bind(c);
}

std::string App::Version() const {
  return processVersion();
}

void App::SetDirty(bool dirty) {
  std::lock_guard lock(closeMu_);
  dirty_ = dirty;
}

void App::Quit() {
  {
    std::lock_guard lock(closeMu_);
    forceClose_ = true;
  }
  if (page_.shell()) page_.shell()->quit();
}

}  // namespace tv::app
