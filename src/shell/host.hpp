#pragma once
// What both shells share: the loopback server that serves the page, the page's calls (the
// application's catalogue with the window operations bound beside its rows) and event
// delivery. A shell adds its window, its main loop and what carries out the window operations.
#include <cstdint>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "bridge/server.hpp"
#include "shell/window_controls.hpp"

namespace tv::shell {

class Host : public app::ShellContext {
 public:
  Host(app::App& app, const app::Catalogue& catalogue);
  ~Host() override;

  // Starts serving on 127.0.0.1:port (0: any free port) with a new session token.
  Status serve(std::uint16_t port);
  void emit(std::string_view event, boost::json::array args) override;
  std::size_t unsentEventBytes() const override;

  const bridge::Server& server() const { return *server_; }

 protected:
  // What carries out the page's window operations.
  virtual WindowControls& controls() = 0;
  // A close request from the page, as Alt+F4 would make it: beforeClose decides.
  virtual Status requestClose() = 0;

  // Stops the server; ends the process at once when calls are still running after a grace
  // period, since they use the objects about to be destroyed.
  void stopServing();

  app::App& app_;

 private:
  // The "window.*" operations, bound like the application's own.
  struct WindowOps {
    Host& host;
    Status setTitle(const std::string& title) { return host.controls().setTitle(title); }
    Status openURL(const std::string& url);
    Status clipboardSetText(const std::string& text) {
      return host.controls().setClipboardText(text);
    }
    Result<std::string> clipboardGetText() { return host.controls().clipboardText(); }
    Status minimise() { return host.controls().minimise(); }
    Status toggleMaximise() { return host.controls().toggleMaximise(); }
    Result<bool> isMaximised() { return host.controls().isMaximised(); }
    Status startDrag() { return host.controls().startDrag(); }
    Status close() { return host.requestClose(); }
  };

  WindowOps windowOps_{*this};
  app::Catalogue catalogue_;  // the application's rows and the window operations
  std::unique_ptr<bridge::Server> server_;
};

}  // namespace tv::shell
