#include "app/app.hpp"

#include "app/version.hpp"

namespace tv::app {

App::~App() {
  // Without a shutdown (tests), what still waits on a child ends here, before it is joined.
  root_.cancel();
}

void App::startup(ShellContext& ctx) {
  ctx_ = &ctx;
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
  // Components stop here in order as they are added: runner, language servers, terminals,
  // database sessions.
  runner_.Close();
  servers_.StopAll();
  terms_.CloseAll();
  // Their last events go out while the page can still receive them.
  servers_.waitIdle(std::chrono::seconds(5));
  terms_.waitIdle(std::chrono::seconds(5));
  if (dbManager_) dbManager_->CloseAll();
}

void App::emitEvent(std::string_view event, boost::json::array args) {
  if (ctx_) ctx_->emit(event, std::move(args));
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
  if (ctx_) ctx_->quit();
}

}  // namespace tv::app
