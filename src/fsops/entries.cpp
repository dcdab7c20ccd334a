// Folder listings and creating, renaming and deleting entries.
#include <algorithm>
#include <filesystem>

#include "base/ascii.hpp"
#include "fsops/fsops.hpp"
#include "fsops/host_path.hpp"
#include "platform/files.hpp"
#include "platform/path_text.hpp"
#include "platform/replace_file.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;
using platform::pathFromUtf8;
using platform::utf8Text;

// Only the final element appears in "already exists" messages; for example ".../p/q/x.go" gives
// "x.go".
std::string lastElement(const std::string& path) {
  return utf8Text(pathFromUtf8(cleanPath(path)).filename());
}

Error fsError(const std::string& what, const std::string& path, const std::error_code& ec) {
  // Only these three conditions get their own code and all other failures become Errc::other. The
  // message always carries the operation, the path and the system's text.
  Errc code = ec == std::errc::no_such_file_or_directory ? Errc::not_found
              : ec == std::errc::permission_denied       ? Errc::permission_denied
              : ec == std::errc::file_exists             ? Errc::exists
                                                         : Errc::other;
  return Error(what + " " + path + ": " + ec.message(), code);
}

bool exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing. Any error while
  // examining the path gives false.
  return fs::exists(fs::symlink_status(pathFromUtf8(path), ec));
}

}  // namespace

Result<std::vector<Entry>> listDir(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(pathFromUtf8(folder), ec);
  if (ec) return fail(fsError("open", folder, ec));
  std::vector<Entry> entries;
  // increment(ec) reports read errors through ec instead of throwing; the check at the top of the
  // next pass turns such an error into a failure of the whole listing.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(fsError("read", folder, ec));
    std::string name = utf8Text(it->path().filename());
    std::error_code dec;
    bool isDir = it->is_directory(dec);  // follows a link to its target
    // A link whose target is missing or unreadable sets dec or yields false, so it is listed as a
    // file.
    entries.push_back({name, joinPath(folder, name), isDir && !dec});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // Folders sort before files. Names compare lower-cased, so "A.txt" comes before "b.txt".
    if (a.isDir != b.isDir) return a.isDir;
    return lowerAscii(a.name) < lowerAscii(b.name);
  });
  return entries;
}

Status createFile(const std::string& path) {
  // This check only produces the friendly message before any parent folder is made; the exclusive
  // create below is what stops an entry created in the meantime from being opened.
  if (exists(path)) return fail(lastElement(path) + " already exists", Errc::exists);
  std::error_code ec;
  const fs::path target = pathFromUtf8(path);
  const fs::path parent = target.parent_path();
  if (!parent.empty()) {
    // Parents that already exist are fine here.
    fs::create_directories(parent, ec);
    if (ec) return fail(fsError("mkdir", utf8Text(parent), ec));
  }
  // Exclusive, so an entry created meanwhile is never opened.
  auto created = platform::createFile(target, "", 0644);
  if (!created && created.error().is(Errc::exists))
    return fail(lastElement(path) + " already exists", Errc::exists);
  return created;
}

Status createDir(const std::string& path) {
  std::error_code ec;
  fs::create_directories(pathFromUtf8(path), ec);
  if (ec) return fail(fsError("mkdir", path, ec));
  return {};
}

Status renamePath(const std::string& from, const std::string& to) {
  if (exists(to)) {
    std::error_code ec;
    // Where the file system ignores case, "a.txt" -> "A.txt" finds the entry itself.
    bool caseChange = cleanPath(from) != cleanPath(to) && lowerAscii(from) == lowerAscii(to) &&
                      fs::equivalent(pathFromUtf8(from), pathFromUtf8(to), ec) && !ec;
    if (!caseChange) return fail(lastElement(to) + " already exists", Errc::exists);
    // A plain rename is used here because the destination is the source itself.
    fs::rename(pathFromUtf8(from), pathFromUtf8(to), ec);
    if (ec) return fail(fsError("rename", from, ec));
    return {};
  }
  // renameNoReplace also covers an entry that appears after the exists check; its exists error is
  // reworded like the one above.
  auto s = platform::renameNoReplace(pathFromUtf8(from), pathFromUtf8(to));
  if (!s && s.error().is(Errc::exists))
    return fail(lastElement(to) + " already exists", Errc::exists);
  return s;
}

Status deletePath(const std::string& path) {
  std::string cleaned = cleanPath(path);
  // The size limit refuses "/a", "ab" and "C:\". isOwnParent catches "/" and share roots,
  // including "/tmp/.." once it is cleaned.
  if (path.empty() || isOwnParent(cleaned) || cleaned.size() <= 3)
    return fail("refusing to delete " + path, Errc::invalid_argument);
  std::error_code ec;
  // remove_all removes a symbolic link itself and never descends through one.
  fs::remove_all(pathFromUtf8(cleaned), ec);
  // A path that is already missing counts as deleted.
  if (ec && ec != std::errc::no_such_file_or_directory) return fail(fsError("delete", path, ec));
  return {};
}

}  // namespace tv::fsops
