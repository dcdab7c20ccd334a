#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/files.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

namespace {

Error ioError(std::string_view op, const std::filesystem::path& path, int err) {
  Errc code = Errc::other;
  if (err == ENOENT) code = Errc::not_found;
  if (err == EACCES || err == EPERM) code = Errc::permission_denied;
  if (err == EEXIST) code = Errc::exists;
  const auto name = path.u8string();
  return Error(std::string(op) + " " + std::string(name.begin(), name.end()) + ": " +
                   std::generic_category().message(err),
               code);
}

struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f) std::fclose(f);
  }
  int release() {
    const int rc = std::fclose(f);
    f = nullptr;
    return rc;
  }
};

}  // namespace

Result<std::string> readFile(const std::filesystem::path& path) {
  File f{::_wfopen(path.c_str(), L"rb")};
  if (!f.f) return fail(ioError("open", path, errno));
  std::string out;
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.f);
    out.append(buf, n);
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.f)) return fail(ioError("read", path, errno));
  return out;
}

// Windows has no permission bits of this kind; the mode only matters elsewhere.
Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes) {
  std::error_code ec;
  const std::filesystem::path native(widen(path));
  const auto size = std::filesystem::file_size(native, ec);
  if (!ec && size > maxBytes) return false;
  out = TV_TRY(readFile(native));
  return out.size() <= maxBytes;
}

Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned) {
  File f{::_wfopen(path.c_str(), L"wb")};
  if (!f.f) return fail(ioError("open", path, errno));
  if (std::fwrite(data.data(), 1, data.size(), f.f) != data.size())
    return fail(ioError("write", path, errno));
  if (f.release() != 0) return fail(ioError("close", path, errno));
  return {};
}

}  // namespace tv::platform
