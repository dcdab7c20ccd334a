#pragma once
// What the application needs from the window shell that hosts the page: a way to reach the
// page with events and a way to end the program. Each shell (desktop window, browser mode)
// implements it.
#include <boost/json/array.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::app {

class ShellContext {
 public:
  virtual ~ShellContext() = default;
  // Delivers a named event with its arguments to every connected page; callable from any thread.
  virtual void emit(std::string_view event, boost::json::array args) = 0;
  // How many bytes of emitted events the slowest connected page has not received yet; output
  // producers pause above a mark instead of queueing without bound.
  virtual std::size_t unsentEventBytes() const { return 0; }
  // Asks the shell to close the window; the shell then consults beforeClose and runs shutdown.
  virtual void quit() = 0;

  // Native file dialogs: the chosen path, or an empty text when the user cancels. A shell
  // without native dialogs (browser mode) answers an error; the page then offers its own picker.
  virtual Result<std::string> openFolderDialog(const std::string& initialFolder) {
    (void)initialFolder;
    return fail("no native dialog is available");
  }
  virtual Result<std::string> openFileDialog(const std::string& initialFolder) {
    (void)initialFolder;
    return fail("no native dialog is available");
  }
  virtual Result<std::string> saveAsDialog(const std::string& initialFolder,
                                           const std::string& suggestedName) {
    (void)initialFolder, (void)suggestedName;
    return fail("no native dialog is available");
  }
};

}  // namespace tv::app
