#include "shell/browser_shell.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/account.hpp"
#include "platform/file_dialog.hpp"
#include "platform/signals.hpp"
#include "shell/app_window.hpp"
#include "shell/host.hpp"
#include "shell/preferred_port.hpp"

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

// After the app window's browser has ended, pages still connected (a window the browser handed
// to an instance of itself already running, a reload under way) get this long to come back.
constexpr auto kLastPageGrace = std::chrono::seconds(3);
constexpr auto kPagePoll = std::chrono::milliseconds(250);

class BrowserHost final : public Host {
 public:
  using Host::Host;

  void quit() override { requestEnd(); }

  // Blocks until the page quits or the process is told to terminate; then runs shutdown. An
  // app window still open is closed last: the page shows that the program has ended until then.
  void runUntilEnd() {
    {
      std::unique_lock lock(mu_);
      endChanged_.wait(lock, [&] { return ended_; });
    }
    app_.shutdown(*this);
    stopServing();
    if (browser_) browser_->kill();
    if (waiter_.joinable()) waiter_.join();
    if (watcher_.joinable()) watcher_.join();
  }

  // The window closed is the program closed: once the browser that shows the page has ended
  // and no page has been connected for a moment, the program ends as after Quit. Unsaved work
  // was guarded by the page, which asks before it is closed while something is modified. A
  // browser that ended without a page ever connecting could not show one (no display, say):
  // then `fallback` runs and the program serves on, as with --serve.
  void watchAppWindow(platform::Process browser, std::function<void()> fallback) {
    browser_.emplace(std::move(browser));
    waiter_ = std::thread([this] {
      (void)browser_->wait();
      std::lock_guard lock(mu_);
      browserEnded_ = true;
    });
    watcher_ = std::thread([this, fallback = std::move(fallback)] {
      bool seenPage = false;
      auto lastPage = std::chrono::steady_clock::now();
      std::unique_lock lock(mu_);
      while (!endChanged_.wait_for(lock, kPagePoll, [&] { return ended_; })) {
        const auto now = std::chrono::steady_clock::now();
        if (server().connectedPages() > 0) {
          seenPage = true;
          lastPage = now;
        } else if (!browserEnded_) {
          if (!seenPage) lastPage = now;
        } else if (now - lastPage >= kLastPageGrace) {
          if (!seenPage) {
            lock.unlock();
            fallback();
            return;
          }
          ended_ = true;
          endChanged_.notify_all();
        }
      }
    });
  }

  void requestEnd() {
    std::lock_guard lock(mu_);
    ended_ = true;
    endChanged_.notify_all();
  }

 protected:
  WindowControls& controls() override { return noWindow_; }
  // A browser tab has no native dialog; on Windows the system's own dialogs serve the app
  // window, elsewhere the page offers its own picker instead.
  Result<std::string> openFolderDialog(const std::string& initial) override {
    return platform::chooseFolder(initial);
  }
  Result<std::string> openFileDialog(const std::string& initial) override {
    return platform::chooseFileToOpen(initial);
  }
  Result<std::string> saveAsDialog(const std::string& initial, const std::string& name) override {
    return platform::chooseSaveTarget(initial, name);
  }
  Status requestClose() override {
    if (!app_.beforeClose(*this)) requestEnd();
    return {};
  }

 private:
  std::mutex mu_;
  std::condition_variable endChanged_;
  bool ended_ = false;
  NoWindow noWindow_;
  std::optional<platform::Process> browser_;
  bool browserEnded_ = false;
  std::thread waiter_;
  std::thread watcher_;
};

}  // namespace

int runBrowser(app::App& app, const app::Catalogue& catalogue, const WindowOptions&,
               const BrowserOptions& options) {
  BrowserHost host(app, catalogue);
  // An app window keeps its own profile, so like the desktop window it can reuse the page's
  // files when the address stays the same between starts.
  Status served = fail("not served");
  if (options.appWindow && options.port == 0)
    served = host.serve(preferredPort(platform::accountName()));
  if (!served) served = host.serve(options.port);
  if (!served) {
    std::fprintf(stderr, "talvoro: %s\n", served.error().text.c_str());
    return 1;
  }
  platform::onTerminateRequest([&host] { host.requestEnd(); });
  app.startup(host);
  const std::string url = host.server().pageUrl();
  const auto printAddress = [url] {
    std::printf("talvoro: %s\n", url.c_str());
    std::fflush(stdout);
  };
  if (options.appWindow) {
    auto browser = openAppWindow(url, options.profile);
    if (browser) {
      host.watchAppWindow(std::move(*browser), [printAddress] {
        std::fprintf(stderr, "talvoro: the browser ended without showing the page\n");
        printAddress();
      });
      host.runUntilEnd();
      return 0;
    }
    std::fprintf(stderr, "talvoro: %s; open the address below in a browser\n",
                 browser.error().text.c_str());
  }
  printAddress();
  host.runUntilEnd();
  return 0;
}

}  // namespace tv::shell
