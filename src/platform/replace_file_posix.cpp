#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/random.hpp"
#include "platform/replace_file.hpp"

namespace tv::platform {
namespace {

namespace fs = std::filesystem;

Error sysError(const std::string& what, const fs::path& path, int err) {
  Errc code = err == ENOENT                     ? Errc::not_found
              : err == EEXIST                   ? Errc::exists
              : (err == EACCES || err == EPERM) ? Errc::permission_denied
                                                : Errc::other;
  return Error(what + " " + path.string() + ": " + std::strerror(err), code);
}

// The file a chain of symbolic links ends at (the path itself when it is no link); a dangling
// link gives the path it points to, so that the write creates it.
fs::path finalTarget(const fs::path& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p;
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return p;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // The close result matters after a write: some file systems report write errors only here.
  int release() {
    const int rc = ::close(fd);
    fd = -1;
    return rc;
  }
};

// 0 or the errno of the first failure.
int writeAll(int fd, std::string_view data) {
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Names of the files made beside the target. A temporary holds new content on its way in and
// is worthless once a save was killed; a copy holds the old content during an in-place write
// and may be all that is left of it, so it is never removed but by the write that made it.
constexpr std::string_view kTemporary = ".talvoro-tmp-";
constexpr std::string_view kCopy = ".talvoro-copy-";
// A temporary this old belongs to no save still under way.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// Removes temporaries left beside the target by saves that were killed, so that they never
// pile up; only the user's own, and only those past any save's lifetime.
void removeStaleTemporaries(const fs::path& dir, const fs::path& target) {
  const std::string prefix = "." + target.filename().string() + std::string(kTemporary);
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) continue;
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    std::error_code timeEc;
    const auto modified = fs::last_write_time(it->path(), timeEc);
    if (!timeEc && now - modified > kStaleAfter) ::unlink(it->path().c_str());
  }
}

// A new file beside the target, removed again unless kept(): the temporary of a replace and
// the copy of an in-place write both live here.
class Beside {
 public:
  Beside(const fs::path& target, std::string_view kind) {
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string name =
        (dir / ("." + target.filename().string() + std::string(kind) + "XXXXXX")).string();
    file_.fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (file_.fd < 0) {
      error_ = errno;
      return;
    }
    path_ = name;
  }
  ~Beside() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  int error() const { return error_; }
  int fd() const { return file_.fd; }
  const fs::path& path() const { return path_; }
  int close() { return file_.release() == 0 ? 0 : errno; }
  void keep() { path_.clear(); }

 private:
  Fd file_;
  fs::path path_;
  int error_ = 0;
};

// A rename puts a new inode in the target's place: the links to the old one, and the extended
// attributes (the ACL among them) it carries, would stay behind with the old content.
bool renameLosesIdentity(int fd, const struct stat& st) {
  if (st.st_nlink > 1) return true;
  const ssize_t names = ::flistxattr(fd, nullptr, 0);
  return names > 0;
}

// Gives the new file the target's owner and group, the data and the mode, and flushes it.
// False (and nothing written) when the owner or group cannot be given.
Result<bool> fill(int fd, const fs::path& target, std::string_view data, const struct stat* st,
                  mode_t mode) {
  if (st != nullptr) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return fail(sysError("write", target, errno));
    // Only the owner of a file (with root's rights) may give it away; a group needs membership.
    if ((made.st_uid != st->st_uid || made.st_gid != st->st_gid) &&
        ::fchown(fd, st->st_uid, st->st_gid) != 0) {
      if (errno == EPERM) return false;
      return fail(sysError("write", target, errno));
    }
  }
  if (int err = writeAll(fd, data)) return fail(sysError("write", target, err));
  // After the chown and the write, which both clear the set-user-ID and set-group-ID bits.
  if (::fchmod(fd, mode) != 0) return fail(sysError("write", target, errno));
  if (::fsync(fd) != 0) return fail(sysError("write", target, errno));
  return true;
}

// A name that is removed again unless kept().
struct NameGuard {
  fs::path path;
  ~NameGuard() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// Links a flushed unnamed file into the folder under a temporary's name, for the instant before
// the rename; nothing when the system offers no way to name it.
Result<std::optional<fs::path>> nameUnnamed(int fd, const fs::path& dir, const fs::path& target) {
  // Linking the descriptor itself needs a privilege; its /proc entry does not.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::access(proc.c_str(), F_OK) != 0) return std::nullopt;
  constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string bytes = TV_TRY(randomBytes(6));
    std::string name = "." + target.filename().string() + std::string(kTemporary);
    for (unsigned char b : bytes)
      name += kLetters[b % kLetters.size()];
    const fs::path path = dir / name;
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return path;
    if (errno != EEXIST) return fail(sysError("write", target, errno));
  }
  return fail(sysError("write", target, EEXIST));
}

// Writes the file through a temporary and a rename. False (and nothing changed) when the new
// file cannot get the target's owner and group, so that the caller writes in place instead.
// The temporary has no name while it is written where the file system allows (O_TMPFILE), so
// that a save killed half-way leaves nothing behind.
Result<bool> replaceByRename(const fs::path& target, std::string_view data, const struct stat* st,
                             mode_t mode) {
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  removeStaleTemporaries(dir, target);
  if (Fd unnamed{::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)}; unnamed.fd >= 0) {
    if (!TV_TRY(fill(unnamed.fd, target, data, st, mode))) return false;
    if (const auto named = TV_TRY(nameUnnamed(unnamed.fd, dir, target))) {
      NameGuard guard{*named};
      if (unnamed.release() != 0) return fail(sysError("write", target, errno));
      if (::rename(guard.path.c_str(), target.c_str()) != 0)
        return fail(sysError("replace", target, errno));
      guard.path.clear();  // it is the target now
      return true;
    }
  }
  Beside tmp(target, kTemporary);
  if (tmp.error() != 0) return fail(sysError("write", target, tmp.error()));
  if (!TV_TRY(fill(tmp.fd(), target, data, st, mode))) return false;
  if (int err = tmp.close()) return fail(sysError("write", target, err));
  if (::rename(tmp.path().c_str(), target.c_str()) != 0)
    return fail(sysError("replace", target, errno));
  tmp.keep();  // it is the target now
  return true;
}

// Writes over the file's own inode, so owner, group, mode, links and attributes all stay. A
// complete copy of the old content is made beside it first and removed once the write is
// done; if the write fails half-way, the copy stays and the error names it.
Status writeInPlace(const fs::path& target, int fd, std::string_view data) {
  Beside copy(target, kCopy);
  if (copy.error() != 0) return fail(sysError("write", target, copy.error()));
  if (::fchmod(copy.fd(), 0600) != 0) return fail(sysError("write", target, errno));
  {
    Fd in{::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (in.fd < 0) return fail(sysError("read", target, errno));
    char buf[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(in.fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(sysError("read", target, errno));
      }
      if (int err = writeAll(copy.fd(), std::string_view(buf, static_cast<std::size_t>(n))))
        return fail(sysError("write", copy.path(), err));
    }
  }
  if (::fsync(copy.fd()) != 0) return fail(sysError("write", copy.path(), errno));
  if (int err = copy.close()) return fail(sysError("write", copy.path(), err));

  int err = 0;
  if (::lseek(fd, 0, SEEK_SET) != 0) err = errno;
  if (err == 0) err = writeAll(fd, data);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(data.size())) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    copy.keep();
    Error e = sysError("write", target, err);
    e.text += " (the previous content is in " + copy.path().string() + ")";
    return fail(std::move(e));
  }
  return {};
}

}  // namespace

Status replaceFile(const fs::path& path, std::string_view data, unsigned newMode) {
  const fs::path target = finalTarget(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return fail(sysError("write", target, errno));
    TV_TRY(replaceByRename(target, data, nullptr, static_cast<mode_t>(newMode)));
    return {};
  }
  if (!S_ISREG(st.st_mode)) return fail("write " + target.string() + ": not a regular file");
  // Whether the user may write the file is the file's question, not its folder's: the rename
  // alone would replace a read-only file, or another user's in a shared folder. Opening it for
  // writing asks the system with all its rules (mode bits, ACLs, read-only mounts).
  Fd file{::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) return fail(sysError("write", target, errno));
  struct stat opened {};
  if (::fstat(file.fd, &opened) != 0) return fail(sysError("write", target, errno));
  if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
    return fail("write " + target.string() + ": the file was replaced while saving");
  if (!renameLosesIdentity(file.fd, opened)) {
    const bool replaced = TV_TRY(replaceByRename(target, data, &opened, opened.st_mode & 07777));
    if (replaced) return {};
  }
  TV_TRY(writeInPlace(target, file.fd, data));
  if (file.release() != 0) return fail(sysError("write", target, errno));
  return {};
}

Status renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  int err = errno;
  if (err != EINVAL && err != ENOSYS) return fail(sysError("rename", from, err));
  // A file system without the no-replace flag: check, then rename (a small window remains).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return fail(sysError("rename", to, EEXIST));
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(sysError("rename", from, errno));
  return {};
}

}  // namespace tv::platform
