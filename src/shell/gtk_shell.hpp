#pragma once
#include <cstdint>

#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "shell/window_options.hpp"

namespace tv::shell {

// True when a desktop session is reachable (an X11 or Wayland display) and this build has
// the desktop window.
bool desktopAvailable();

// Shows the page in a frameless desktop window. Returns when the window has closed and
// shutdown has run; non-zero when the window could not be created.
int runDesktop(app::App& app, const app::Catalogue& catalogue, const WindowOptions& window);

}  // namespace tv::shell
