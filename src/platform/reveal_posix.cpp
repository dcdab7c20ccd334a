#include <chrono>
#include <filesystem>
#include <thread>

#include "base/context.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "platform/process.hpp"
#include "platform/reveal.hpp"

namespace tv::platform {

namespace {

// The file manager's own call selects the entry; desktops without one answer with an error
// (or nobody answers within the limit) and the folder is opened instead.
bool showItemSelected(const std::string& uri) {
  if (!findProgram("dbus-send")) return false;
  ProcessSpec launch;
  launch.program = "dbus-send";
  launch.args = {"--session",
                 "--print-reply",
                 "--reply-timeout=2000",
                 "--dest=org.freedesktop.FileManager1",
                 "/org/freedesktop/FileManager1",
                 "org.freedesktop.FileManager1.ShowItems",
                 "array:string:" + uri,
                 "string:"};
  launch.out = Stdio::null;
  launch.err = Stdio::null;
  auto done = run(launch, Context().withTimeout(std::chrono::seconds(3)));
  return done && !done->interrupted && done->status.success();
}

}  // namespace

Status revealInFileManager(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path entry = fs::absolute(path, ec);
  if (ec || !fs::exists(fs::symlink_status(entry, ec)))
    return fail("cannot reveal " + quote(path) + ": no such file or folder", Errc::not_found);
  if (showItemSelected(fileUri(entry.lexically_normal().string()))) return {};
  fs::path folder = fs::is_directory(fs::symlink_status(entry)) && !entry.has_parent_path()
                        ? entry
                        : entry.parent_path();
  ProcessSpec launch;
  launch.program = "xdg-open";
  // Only ever a folder that exists: the opener shows it in the file manager, never runs it.
  launch.args = {folder.string()};
  launch.out = Stdio::null;
  launch.err = Stdio::null;
  launch.outlivesUs = true;  // what it opens is the user's, not ours
  auto child = TV_TRY(Process::start(launch));
  std::thread([c = std::move(child)]() mutable { (void)c.wait(); }).detach();
  return {};
}

}  // namespace tv::platform
