#pragma once
#include <cstdint>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "shell/window_options.hpp"

namespace tv::shell {

// Serves the page to any browser on this machine and prints the one address that opens it.
// Returns when the page calls Quit or the process is asked to terminate, after shutdown ran.
int runBrowser(app::App& app, const app::Catalogue& catalogue, const WindowOptions& window,
               std::uint16_t port);

}  // namespace tv::shell
