// Text files: reading with encoding checks, writing back in the same form.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "fsops/fsops.hpp"
#include "platform/replace_file.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = (c >= 0xC2 && c <= 0xDF)   ? 2
                    : (c >= 0xE0 && c <= 0xEF) ? 3
                    : (c >= 0xF0 && c <= 0xF4) ? 4
                                               : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    auto c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
      return false;
    i += n;
  }
  return true;
}

Error errnoError(const std::string& what, const std::string& path, int err) {
  Errc code = err == ENOENT                     ? Errc::not_found
              : (err == EACCES || err == EPERM) ? Errc::permission_denied
                                                : Errc::other;
  return Error(what + " " + path + ": " + std::strerror(err), code);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::int64_t toMillis(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

Result<std::int64_t> statModTime(const std::string& path) {
  std::error_code ec;
  auto t = fs::last_write_time(path, ec);
  if (ec) return fail(errnoError("stat", path, ec.value()));
  return toMillis(t);
}

}  // namespace

Result<FileContent> decodeText(std::string bytes) {
  FileContent fc;
  if (bytes.starts_with(kBom)) {
    fc.bom = true;
    bytes.erase(0, kBom.size());
  }
  if (bytes.find('\0') != std::string::npos || !validUtf8(bytes))
    return fail("binary or non UTF-8 file", Errc::invalid_argument);
  auto lf = bytes.find('\n');
  fc.eol = (lf != std::string::npos && lf > 0 && bytes[lf - 1] == '\r') ? "\r\n" : "\n";
  fc.content = std::move(bytes);
  return fc;
}

std::string encodeText(std::string_view content, std::string_view eol, bool bom) {
  std::string out;
  out.reserve(content.size() + content.size() / 16 + 3);
  if (bom) out += kBom;
  const bool crlf = eol == "\r\n";
  for (std::size_t i = 0; i < content.size(); ++i) {
    char c = content[i];
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    if (c == '\n' && crlf) out += '\r';
    out += c;
  }
  return out;
}

Result<FileContent> readFile(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec) return fail(errnoError("stat", path, ec.value()));
  if (fs::is_directory(st)) return fail(path + " is a directory", Errc::invalid_argument);
  auto size = fs::file_size(path, ec);
  if (ec) return fail(errnoError("stat", path, ec.value()));
  if (size > kMaxReadBytes)
    return fail("file too large to open (" + std::to_string(size / (1024 * 1024)) + " MB)",
                Errc::invalid_argument);
  auto mtime = fs::last_write_time(path, ec);
  if (ec) return fail(errnoError("stat", path, ec.value()));

  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) return fail(errnoError("open", path, errno));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, f.get());
    if (n == 0) break;
    got += n;
  }
  if (std::ferror(f.get())) return fail(errnoError("read", path, errno));
  bytes.resize(got);  // a file that shrank since the stat

  auto fc = TV_TRY(decodeText(std::move(bytes)));
  fc.path = path;
  fc.modTime = toMillis(mtime);
  return fc;
}

Result<std::int64_t> writeFile(const std::string& path, std::string_view content,
                               std::string_view eol, bool bom) {
  TV_TRY(platform::replaceFile(path, encodeText(content, eol, bom)));
  return statModTime(path);
}

std::int64_t modTime(const std::string& path) {
  return statModTime(path).value_or(0);
}

}  // namespace tv::fsops
