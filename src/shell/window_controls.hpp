#pragma once
// The window operations the page calls ("window.*"): what a shell's window can do for it.
#include <string>

#include "base/error.hpp"

namespace tv::shell {

class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual Status setTitle(const std::string& title) = 0;
  virtual Status minimise() = 0;
  virtual Status toggleMaximise() = 0;
  virtual Result<bool> isMaximised() = 0;
  virtual Result<std::string> clipboardText() = 0;
  virtual Status setClipboardText(const std::string& text) = 0;
  virtual Status startDrag() = 0;
};

}  // namespace tv::shell
