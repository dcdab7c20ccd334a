/*
 * Loads the window module beside the program, takes its one entry point and has it build the
 * window, then hands that window to a Host that serves the page. runDesktop keeps a fixed order:
 * module, window, server, terminate hook, startup, the window's main loop, then shutdown.
 * DesktopHost routes each page window operation, Quit and close request to the attached window,
 * and its destructor stops the server before the window it owns is destroyed.
 */
#include "shell/desktop_shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/account.hpp"
#include "platform/shared_library.hpp"
#include "platform/signals.hpp"
#include "shell/desktop_window.hpp"
#include "shell/host.hpp"
#include "shell/preferred_port.hpp"

namespace tv::shell {
namespace {

// The page's window operations, carried out by the window the module made.
class DesktopHost final : public Host {
 public:
  using Host::Host;

  // Calls still running may use the window: they end before it goes.
  ~DesktopHost() override { stopServing(); }

  // Every member below dereferences window_, so attach must come first; runDesktop attaches before
  // serving, so no page call can arrive earlier.
  void attach(std::unique_ptr<DesktopWindow> window) { window_ = std::move(window); }
  DesktopWindow& window() { return *window_; }

  // Quit and the page's close request both ask the window to close, so beforeClose can still keep
  // it open.
  void quit() override { window_->close(); }

 protected:
  WindowControls& controls() override { return *window_; }
  Status requestClose() override {
    window_->close();
    return {};
  }
  Result<std::string> openFolderDialog(const std::string& initialFolder) override {
    return window_->chooseFile(FileChoice::folder, initialFolder, "");
  }
  Result<std::string> openFileDialog(const std::string& initialFolder) override {
    return window_->chooseFile(FileChoice::open, initialFolder, "");
  }
  Result<std::string> saveAsDialog(const std::string& initialFolder,
                                   const std::string& suggestedName) override {
    return window_->chooseFile(FileChoice::save, initialFolder, suggestedName);
  }

 private:
  std::unique_ptr<DesktopWindow> window_;
};

}  // namespace

// A variable that is set but empty counts as absent; either display suffices, e.g. DISPLAY="" with
// WAYLAND_DISPLAY="wayland-0" gives true.
bool desktopAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

DesktopEnd runDesktop(app::App& app, const app::Catalogue& catalogue, const WindowOptions& window) {
  // Declared first so that it outlives the window its code made.
  auto module = platform::SharedLibrary::openBesideProgram(kDesktopModuleFile);
  // A failed load is carried into entry, so the single check below reports both failures.
  Result<void*> entry =
      module ? module->symbol(kOpenDesktopWindowSymbol) : Result<void*>(fail(module.error()));
  if (!entry) {
    std::fprintf(stderr, "talvoro: no desktop window: %s\n", entry.error().text.c_str());
    return DesktopEnd::unavailable;
  }
  const auto open = reinterpret_cast<OpenDesktopWindow>(*entry);

  DesktopHost host(app, catalogue);
  WindowEvents events;
  // Captures host by reference; host outlives the window's main loop, which ends inside run below.
  events.beforeClose = [&app, &host] { return app.beforeClose(host); };
  auto made = open(window, std::move(events));
  if (!made) {
    std::fprintf(stderr, "talvoro: %s\n", made.error().text.c_str());
    return DesktopEnd::failed;
  }
  host.attach(std::move(*made));
  // The preferred port comes first so the page's address can stay the same between starts; port 0
  // takes any free one.
  auto served = host.serve(preferredPort(platform::accountName()));
  if (!served) served = host.serve(0);
  if (!served) {
    std::fprintf(stderr, "talvoro: %s\n", served.error().text.c_str());
    return DesktopEnd::failed;
  }
  // destroy rather than close: a termination request skips beforeClose's question.
  platform::onTerminateRequest([&host] { host.window().destroy(); });
  app.info().setWebViewVersion(host.window().engineVersion());
  app.startup(host);
  // Blocks until the window is gone; shutdown then runs while the host and its server still exist.
  host.window().run(host.server().pageUrl());
  app.shutdown(host);
  return DesktopEnd::closed;
}

}  // namespace tv::shell
