#include "shell/browser_shell.hpp"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "platform/signals.hpp"
#include "shell/host.hpp"

namespace tv::shell {
namespace {

// Browser mode has no window: window operations that need one succeed without effect, and
// the clipboard is left to the page's own clipboard access.
class NoWindow final : public WindowControls {
 public:
  Status setTitle(const std::string&) override { return {}; }
  Status minimise() override { return {}; }
  Status toggleMaximise() override { return {}; }
  Result<bool> isMaximised() override { return false; }
  Result<std::string> clipboardText() override { return fail(kNoClipboard); }
  Status setClipboardText(const std::string&) override { return fail(kNoClipboard); }
  Status startDrag() override { return {}; }

 private:
  static constexpr const char* kNoClipboard = "no system clipboard in browser mode";
};

class BrowserHost final : public Host {
 public:
  using Host::Host;

  void quit() override { requestEnd(); }

  // Blocks until the page quits or the process is told to terminate; then runs shutdown.
  void runUntilEnd() {
    {
      std::unique_lock lock(mu_);
      endChanged_.wait(lock, [&] { return ended_; });
    }
    app_.shutdown(*this);
    stopServing();
  }

  void requestEnd() {
    std::lock_guard lock(mu_);
    ended_ = true;
    endChanged_.notify_all();
  }

 protected:
  WindowControls& controls() override { return noWindow_; }
  // There is no native dialog in a browser tab: the page offers its own picker instead.
  Result<std::string> openFolderDialog(const std::string&) override { return fail(kNoDialog); }
  Result<std::string> openFileDialog(const std::string&) override { return fail(kNoDialog); }
  Result<std::string> saveAsDialog(const std::string&, const std::string&) override {
    return fail(kNoDialog);
  }
  Status requestClose() override {
    if (!app_.beforeClose(*this)) requestEnd();
    return {};
  }

 private:
  static constexpr const char* kNoDialog = "no native dialog is available";

  std::mutex mu_;
  std::condition_variable endChanged_;
  bool ended_ = false;
  NoWindow noWindow_;
};

}  // namespace

int runBrowser(app::App& app, const app::Catalogue& catalogue, const WindowOptions&,
               std::uint16_t port) {
  BrowserHost host(app, catalogue);
  if (auto r = host.serve(port); !r) {
    std::fprintf(stderr, "talvoro: %s\n", r.error().text.c_str());
    return 1;
  }
  platform::onTerminateRequest([&host] { host.requestEnd(); });
  app.startup(host);
  std::printf("talvoro: %s\n", host.server().pageUrl().c_str());
  std::fflush(stdout);
  host.runUntilEnd();
  return 0;
}

}  // namespace tv::shell
