#pragma once
// The page as the services reach it: events, the pause mark of their producers and the
// shell's native dialogs, through the shell context that startup hands over. Before startup
// (and in tests without a shell) events go nowhere and dialogs are refused.
#include <boost/json/array.hpp>

#include <cstddef>
#include <string_view>
#include <utility>

#include "app/shell_context.hpp"

namespace tv::app {

class Page {
 public:
  // Called once by startup, before the page can call.
  void attach(ShellContext& shell) { shell_ = &shell; }
  ShellContext* shell() const { return shell_; }

  void emit(std::string_view event, boost::json::array args) const {
    if (shell_) shell_->emit(event, std::move(args));
  }
  std::size_t unsentBytes() const { return shell_ ? shell_->unsentEventBytes() : 0; }

 private:
  ShellContext* shell_ = nullptr;
};

}  // namespace tv::app
