// Folder listings and creating, renaming and deleting entries.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/ascii.hpp"
#include "fsops/fsops.hpp"
#include "fsops/host_path.hpp"
#include "platform/replace_file.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;

std::string lastElement(const std::string& path) {
  return fs::path(cleanPath(path)).filename().string();
}

Error fsError(const std::string& what, const std::string& path, const std::error_code& ec) {
  Errc code = ec == std::errc::no_such_file_or_directory ? Errc::not_found
              : ec == std::errc::permission_denied       ? Errc::permission_denied
              : ec == std::errc::file_exists             ? Errc::exists
                                                         : Errc::other;
  return Error(what + " " + path + ": " + ec.message(), code);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

Result<std::vector<Entry>> listDir(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(fsError("open", folder, ec));
  std::vector<Entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(fsError("read", folder, ec));
    std::string name = it->path().filename().string();
    std::error_code dec;
    bool isDir = it->is_directory(dec);  // follows a link to its target
    entries.push_back({name, joinPath(folder, name), isDir && !dec});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.isDir != b.isDir) return a.isDir;
    return lowerAscii(a.name) < lowerAscii(b.name);
  });
  return entries;
}

Status createFile(const std::string& path) {
  if (exists(path)) return fail(lastElement(path) + " already exists", Errc::exists);
  std::error_code ec;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return fail(fsError("mkdir", parent.string(), ec));
  }
  // "x": exclusive, so an entry created meanwhile is never opened.
  std::FILE* f = std::fopen(path.c_str(), "wx");
  if (f == nullptr) {
    int err = errno;
    if (err == EEXIST) return fail(lastElement(path) + " already exists", Errc::exists);
    return fail(fsError("create", path, std::error_code(err, std::generic_category())));
  }
  std::fclose(f);
  fs::permissions(path, fs::perms(0644), ec);
  return {};
}

Status createDir(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return fail(fsError("mkdir", path, ec));
  return {};
}

Status renamePath(const std::string& from, const std::string& to) {
  if (exists(to)) {
    std::error_code ec;
    // Where the file system ignores case, "a.txt" -> "A.txt" finds the entry itself.
    bool caseChange = cleanPath(from) != cleanPath(to) && lowerAscii(from) == lowerAscii(to) &&
                      fs::equivalent(from, to, ec) && !ec;
    if (!caseChange) return fail(lastElement(to) + " already exists", Errc::exists);
    fs::rename(from, to, ec);
    if (ec) return fail(fsError("rename", from, ec));
    return {};
  }
  auto s = platform::renameNoReplace(from, to);
  if (!s && s.error().is(Errc::exists))
    return fail(lastElement(to) + " already exists", Errc::exists);
  return s;
}

Status deletePath(const std::string& path) {
  std::string cleaned = cleanPath(path);
  if (path.empty() || isOwnParent(cleaned) || cleaned.size() <= 3)
    return fail("refusing to delete " + path, Errc::invalid_argument);
  std::error_code ec;
  // remove_all removes a symbolic link itself and never descends through one.
  fs::remove_all(cleaned, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return fail(fsError("delete", path, ec));
  return {};
}

}  // namespace tv::fsops
