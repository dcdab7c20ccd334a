// Text files: reading with encoding checks, writing back in the same form.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "base/text.hpp"
#include "fsops/fsops.hpp"
#include "platform/files.hpp"
#include "platform/path_text.hpp"
#include "platform/replace_file.hpp"

namespace tv::fsops {
namespace {

namespace fs = std::filesystem;
// decodeText strips these bytes from the front and records them in FileContent::bom; encodeText
// writes them back only when bom is set.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Maps an errno value to the Errc that callers test for: ENOENT gives not_found, EACCES or EPERM
// gives permission_denied, and anything else gives other. The text ends with strerror's message.
Error errnoError(const std::string& what, const std::string& path, int err) {
  Errc code = err == ENOENT                     ? Errc::not_found
              : (err == EACCES || err == EPERM) ? Errc::permission_denied
                                                : Errc::other;
  return Error(what + " " + path + ": " + std::strerror(err), code);
}

// Milliseconds since the system clock's epoch, the unit that modTime and writeFile's result share.
std::int64_t toMillis(fs::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

Result<std::int64_t> statModTime(const std::string& path) {
  std::error_code ec;
  auto t = fs::last_write_time(platform::pathFromUtf8(path), ec);
  if (ec) return fail(errnoError("stat", path, ec.value()));
  return toMillis(t);
}

}  // namespace

// Takes the bytes by value so the mark can be erased and the buffer moved into the result. The
// line ending comes from the first LF alone: "a\r\nb\n" gives CRLF, "a\nb\r\n" gives LF, and text
// without any LF gets LF.
Result<FileContent> decodeText(std::string bytes) {
  FileContent fc;
  if (bytes.starts_with(kBom)) {
    fc.bom = true;
    bytes.erase(0, kBom.size());
  }
  if (bytes.find('\0') != std::string::npos || !isValidUtf8(bytes))
    return fail("binary or non UTF-8 file", Errc::invalid_argument);
  auto lf = bytes.find('\n');
  fc.eol = (lf != std::string::npos && lf > 0 && bytes[lf - 1] == '\r') ? "\r\n" : "\n";
  fc.content = std::move(bytes);
  return fc;
}

// Every line end becomes eol. The CR of an existing CRLF pair is dropped, and each LF gets a CR
// again when eol is "\r\n". With CRLF, "a\r\nb\n" becomes "a\r\nb\r\n"; with LF it becomes
// "a\nb\n". A lone CR is kept.
std::string encodeText(std::string_view content, std::string_view eol, bool bom) {
  std::string out;
  // Room for the three mark bytes and about one added CR per sixteen bytes.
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
  const auto file = TV_TRY(platform::RegularFile::open(path));
  if (file.size() > kMaxReadBytes)
    return fail("file too large to open (" + std::to_string(file.size() / (1024 * 1024)) + " MB)",
                Errc::invalid_argument);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(file.size()) + 1);
  // A false result from readUpTo gets the same too-large error, quoting the limit instead of the
  // size.
  if (!TV_TRY(file.readUpTo(bytes, kMaxReadBytes)))
    return fail("file too large to open (" + std::to_string(kMaxReadBytes / (1024 * 1024)) + " MB)",
                Errc::invalid_argument);

  auto fc = TV_TRY(decodeText(std::move(bytes)));
  fc.path = path;
  // The time comes from the opened file, not from a second lookup by path.
  fc.modTime = file.modTimeMs();
  return fc;
}

Result<std::int64_t> writeFile(const std::string& path, std::string_view content,
                               std::string_view eol, bool bom) {
  TV_TRY(platform::replaceFile(platform::pathFromUtf8(path), encodeText(content, eol, bom)));
  // The time is read after the replace, so it matches what a later modTime call returns for this
  // write.
  return statModTime(path);
}

std::int64_t modTime(const std::string& path) {
  // Any lookup failure, a missing file included, gives 0.
  return statModTime(path).value_or(0);
}

}  // namespace tv::fsops
