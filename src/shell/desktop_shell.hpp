#pragma once
#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "shell/window_options.hpp"

namespace tv::shell {

// True when a desktop session is reachable (an X11 or Wayland display).
bool desktopAvailable();

enum class DesktopEnd {
  closed,       // the window closed and shutdown ran
  failed,       // the window could not be created; the reason went to standard error
  unavailable,  // the window module could not be loaded; nothing was started
};

// Shows the page in a frameless desktop window and returns when the window has closed and
// shutdown has run.
DesktopEnd runDesktop(app::App& app, const app::Catalogue& catalogue, const WindowOptions& window);

}  // namespace tv::shell
