#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "platform/process.hpp"
#include "platform/reveal.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

Status revealInFileManager(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path entry = fs::absolute(fs::path(widen(path)), ec);
  if (ec || !fs::exists(fs::symlink_status(entry, ec)))
    return fail("cannot reveal " + quote(path) + ": no such file or folder", Errc::not_found);
  ProcessSpec launch;
  launch.program = "explorer.exe";
  // Explorer reads "/select," and the path as one argument; the path is one that exists.
  launch.args = {"/select," + utf8(entry.lexically_normal())};
  return Process::startDetached(launch);
}

}  // namespace tv::platform
