#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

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

Result<RegularFile> RegularFile::open(const std::string& path) {
  // Without O_NONBLOCK, opening a FIFO for reading waits for a writer, possibly for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(ioError("open", path, errno));
  RegularFile file;
  file.handle_ = fd;
  file.path_ = path;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ioError("stat", path, errno));
  if (S_ISDIR(st.st_mode)) return fail(path + " is a directory", Errc::invalid_argument);
  if (!S_ISREG(st.st_mode)) return fail(path + " is not a regular file", Errc::invalid_argument);
  // Reads block as usual again. The file was opened with no other flag that F_SETFL changes.
  if (::fcntl(fd, F_SETFL, 0) != 0) return fail(ioError("open", path, errno));
  file.size_ = static_cast<std::uint64_t>(st.st_size);
  file.modTimeMs_ =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      path_(std::move(other.path_)),
      size_(other.size_),
      modTimeMs_(other.modTimeMs_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this == &other) return *this;
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = std::exchange(other.handle_, -1);
  path_ = std::move(other.path_);
  size_ = other.size_;
  modTimeMs_ = other.modTimeMs_;
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Result<std::size_t> RegularFile::readAt(std::uint64_t offset, std::span<char> buffer) const {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(handle_), buffer.data(), buffer.size(),
                              static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail(ioError("read", path_, errno));
  }
}

Result<bool> RegularFile::readUpTo(std::string& out, std::size_t maxBytes) const {
  const int fd = static_cast<int>(handle_);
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
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ioError("read", path_, errno));
    }
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return got <= maxBytes;
}

Result<std::string> RegularFile::ownPath() const {
  const std::string link = "/proc/self/fd/" + std::to_string(handle_);
  std::string out(4096, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), out.data(), out.size());
    if (n < 0) return fail(ioError("resolve", path_, errno));
    if (static_cast<std::size_t>(n) < out.size()) {
      out.resize(static_cast<std::size_t>(n));
      return out;
    }
    out.resize(out.size() * 2);
  }
}

Result<std::string> readFile(const std::filesystem::path& path) {
  const RegularFile file = TV_TRY(RegularFile::open(path.string()));
  std::string out;
  out.reserve(file.size() + 1);
  TV_TRY(file.readUpTo(out, std::numeric_limits<std::size_t>::max() - 1));
  return out;
}

Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes) {
  const RegularFile file = TV_TRY(RegularFile::open(path));
  return file.readUpTo(out, maxBytes);
}

namespace {

Status writeOpened(const std::filesystem::path& path, std::string_view data, unsigned mode,
                   int flags) {
  Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, static_cast<mode_t>(mode))};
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

}  // namespace

Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
  return writeOpened(path, data, mode, O_TRUNC);
}

Status createFile(const std::filesystem::path& path, std::string_view data, unsigned mode) {
  return writeOpened(path, data, mode, O_EXCL);
}

}  // namespace tv::platform
