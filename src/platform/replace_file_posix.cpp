#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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
};

}  // namespace

Status replaceFile(const fs::path& path, std::string_view data, unsigned newMode) {
  const fs::path target = finalTarget(path);
  mode_t mode = static_cast<mode_t>(newMode);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail("write " + target.string() + ": not a regular file");
    mode = st.st_mode & 07777;
  }
  fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string tmpl = (dir / ("." + target.filename().string() + ".talvoro-XXXXXX")).string();
  Fd out;
  out.fd = ::mkstemp(tmpl.data());
  if (out.fd < 0) return fail(sysError("write", target, errno));
  const fs::path tmp = tmpl;
  auto abandon = [&](const char* what, int err) {
    ::close(out.fd);
    out.fd = -1;
    ::unlink(tmp.c_str());
    return fail(sysError(what, target, err));
  };
  if (::fchmod(out.fd, mode) != 0) return abandon("write", errno);
  for (std::size_t done = 0; done < data.size();) {
    ssize_t n = ::write(out.fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(out.fd) != 0) return abandon("write", errno);
  if (::close(out.fd) != 0) {
    out.fd = -1;
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(sysError("write", target, err));
  }
  out.fd = -1;
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return fail(sysError("replace", target, err));
  }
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
