#include <filesystem>
#include <thread>

#include "base/text.hpp"
#include "platform/process.hpp"
#include "platform/reveal.hpp"

namespace tv::platform {

Status revealInFileManager(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path entry = fs::absolute(path, ec);
  if (ec || !fs::exists(fs::symlink_status(entry, ec)))
    return fail("cannot reveal " + quote(path) + ": no such file or folder", Errc::not_found);
  fs::path folder = fs::is_directory(fs::symlink_status(entry)) && !entry.has_parent_path()
                        ? entry
                        : entry.parent_path();
  ProcessSpec spec;
  spec.program = "xdg-open";
  // Only ever a folder that exists: the opener shows it in the file manager, never runs it.
  spec.args = {folder.string()};
  spec.out = Stdio::null;
  spec.err = Stdio::null;
  auto child = TV_TRY(Process::start(spec));
  std::thread([c = std::move(child)]() mutable { (void)c.wait(); }).detach();
  return {};
}

}  // namespace tv::platform
