#pragma once
// The desktop window as the program sees it. The toolkit code behind it lives in a module
// that is loaded only when a window is shown, so browser mode never maps the window toolkit
// and its web engine (tens of megabytes of resident pages).
#include <functional>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "shell/window_controls.hpp"
#include "shell/window_options.hpp"

namespace tv::shell {

enum class FileChoice { folder, open, save };

struct WindowEvents {
  // A close request from the title bar or the keyboard: true keeps the window open.
  std::function<bool()> beforeClose;
};

// Every call may come from any thread; the window runs the toolkit's work on its own thread.
class DesktopWindow : public WindowControls {
 public:
  virtual ~DesktopWindow() = default;

  // The web engine's version, for the about box.
  virtual std::string engineVersion() const = 0;
  // Shows the window with the page at `url` and runs the main loop until the window is gone.
  virtual void run(const std::string& url) = 0;
  // Asks to close, as Alt+F4 would: beforeClose decides.
  virtual void close() = 0;
  // Ends the window without asking: the process was told to terminate.
  virtual void destroy() = 0;

  // A modal chooser: the chosen path, or an empty text when the user cancels.
  virtual Result<std::string> chooseFile(FileChoice kind, const std::string& initialFolder,
                                         const std::string& suggestedName) = 0;
};

// The module's file, beside the program, and its one entry point.
inline constexpr const char* kDesktopModuleFile = "talvoro-desktop.so";
inline constexpr const char* kOpenDesktopWindowSymbol = "talvoro_open_desktop_window";
// Opens the display and creates the (hidden) window; fails when there is no display.
using OpenDesktopWindow = Result<std::unique_ptr<DesktopWindow>> (*)(const WindowOptions& options,
                                                                     WindowEvents events);

}  // namespace tv::shell
