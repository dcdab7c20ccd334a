#pragma once
#include <cstdint>
#include <filesystem>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "shell/window_options.hpp"

namespace tv::shell {

struct BrowserOptions {
  std::uint16_t port = 0;  // 0: any free port
  // Show the page in an app window of an installed browser, and end when it closes; without
  // one, or when not asked, print the address that opens the page.
  bool appWindow = false;
  std::filesystem::path profile;  // the app window's own browser profile folder
};

// Serves the page to any browser on this machine. Returns when the page calls Quit, the process
// is asked to terminate or the app window it opened has closed, after shutdown ran.
int runBrowser(app::App& app, const app::Catalogue& catalogue, const WindowOptions& window,
               const BrowserOptions& options);

}  // namespace tv::shell
