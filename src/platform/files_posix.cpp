#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/files.hpp"

namespace tv::platform {

namespace {

Error ioError(std::string_view op, const std::filesystem::path& path, int err) {
  Errc code = Errc::other;
  if (err == ENOENT || err == ENOTDIR) code = Errc::not_found;
  if (err == EACCES || err == EPERM) code = Errc::permission_denied;
  if (err == EEXIST) code = Errc::exists;
  const auto name = path.u8string();
  return Error(std::string(op) + " " + std::string(name.begin(), name.end()) + ": " +
                   std::system_category().message(err),
               code);
}

// Closes the descriptor on every path out of a function.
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

}  // namespace

Result<std::string> readFile(const std::filesystem::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return fail(ioError("open", path, errno));
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ioError("read", path, errno));
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return fail(ioError("open", path, errno));
  std::size_t got = 0;
  // All the room the buffer already has goes to the first read, so a file that fits takes
  // one read and the end-of-file read, whatever the size of the file before it.
  const std::size_t room = std::min(std::max<std::size_t>(out.capacity(), 65536), maxBytes + 1);
  out.resize_and_overwrite(room, [](char*, std::size_t n) { return n; });
  for (;;) {
    // Room for one byte past the limit, which tells a file that is too large.
    if (got == out.size()) {
      if (got > maxBytes) return false;
      std::size_t grown = std::min(std::max<std::size_t>(got * 2, 65536), maxBytes + 1);
      // The new bytes are left as they are: read() fills them before anything looks.
      out.resize_and_overwrite(grown, [](char*, std::size_t n) { return n; });
    }
    const ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ioError("read", path, errno));
    }
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return got <= maxBytes;
}

Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode))};
  if (f.fd < 0) return fail(ioError("open", path, errno));
  while (!data.empty()) {
    const ssize_t n = ::write(f.fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ioError("write", path, errno));
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  if (f.release() != 0) return fail(ioError("close", path, errno));
  return {};
}

}  // namespace tv::platform
