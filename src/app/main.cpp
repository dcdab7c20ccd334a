// Entry point: create the application and its components, then hand them to a window shell.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/command_line.hpp"
#include "app/operations.hpp"
#include "app/version.hpp"
#include "config/store.hpp"
#include "platform/arguments.hpp"
#include "platform/descriptors.hpp"
#include "platform/environment.hpp"
#include "platform/memory.hpp"
#include "shell/app_window.hpp"
#include "shell/browser_shell.hpp"
#include "shell/window_options.hpp"
#ifdef TALVORO_HAVE_GTK
#include "shell/desktop_shell.hpp"
#endif

int main(int argc, char** argv) {
  using namespace tv;
  auto cl = app::parseCommandLine(platform::commandLineArguments(argc, argv));
  if (!cl) {
    std::fprintf(stderr, "talvoro: %s\n%s\n", cl.error().text.c_str(), app::kUsage);
    return 2;
  }

  // Every connection, file, pipe and terminal holds a descriptor; the customary soft limit of
  // 1,024 is reached by a busy session long before the hard one.
  if (auto raised = platform::raiseOpenFileLimit(); !raised)
    std::fprintf(stderr, "talvoro: %s\n", raised.error().text.c_str());

  // A burst of large answers, files or query results must not leave the process at its peak.
  platform::returnLargeBlocksAtOnce();

  // The configuration store comes first; without its folder nothing else can work.
  auto store = config::NewStore();
  if (!store) {
    std::fprintf(stderr, "talvoro: %s\n", store.error().text.c_str());
    return 1;
  }
  app::App application(std::move(*store));
  application.db().open(application.config().store()->Dir());
  if (!cl->folder.empty()) {
    if (auto opened = application.config().openAtStart(cl->folder); !opened) {
      std::fprintf(stderr, "talvoro: %s\n", opened.error().text.c_str());
      return 2;
    }
  }
  const app::Catalogue catalogue = app::makeCatalogue(application);

  shell::WindowOptions window;
  window.title = "talvoro " + app::processVersion();

#ifdef TALVORO_HAVE_GTK
  if (!cl->serve && !cl->browser && shell::desktopAvailable()) {
    // Without its window module the program still serves the page to a browser.
    auto end = shell::runDesktop(application, catalogue, window);
    if (end != shell::DesktopEnd::unavailable) return end == shell::DesktopEnd::closed ? 0 : 1;
  }
#endif
  // --serve only prints the address; otherwise the page gets an app window of its own.
  const shell::BrowserOptions browser{
      .port = cl->port,
      .appWindow = !cl->serve,
      .profile = shell::appWindowProfile(platform::kHostOs, application.config().store()->Dir(),
                                         platform::getEnv)};
  return shell::runBrowser(application, catalogue, window, browser);
}
