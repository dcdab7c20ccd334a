#pragma once
// What the application needs from the window shell that hosts the page: a way to reach the
// page with events and a way to end the program. Each shell (desktop window, browser mode)
// implements it.
#include <boost/json/array.hpp>

#include <string_view>

namespace tv::app {

class ShellContext {
 public:
  virtual ~ShellContext() = default;
  // Delivers a named event with its arguments to every connected page; callable from any thread.
  virtual void emit(std::string_view event, boost::json::array args) = 0;
  // Asks the shell to close the window; the shell then consults beforeClose and runs shutdown.
  virtual void quit() = 0;
};

}  // namespace tv::app
