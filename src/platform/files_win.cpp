/*
 * Implements the file calls on Windows. Paths arrive as UTF-8 and are widened for the
 * wide-character API. RegularFile keeps its HANDLE in the integer field, with -1 (the value of
 * INVALID_HANDLE_VALUE) meaning none. readUpTo sizes its buffer from the size taken at opening and
 * reads through readAt, which reads at an explicit offset. Both write calls share writeOpened and
 * differ only in the creation disposition, and failures wrap the last Windows error with the step
 * and path.
 */
#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/files.hpp"
#include "platform/win_error.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

Result<RegularFile> RegularFile::open(const std::string& path) {
  // Backup semantics lets a folder open too, so that it is named as one below.
  HANDLE h = ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(lastWindowsError().wrap("open " + path));
  // The handle is stored before the checks below, so a refused or failed open still closes it when
  // file is destroyed.
  RegularFile file;
  file.handle_ = reinterpret_cast<std::intptr_t>(h);
  file.path_ = path;
  BY_HANDLE_FILE_INFORMATION info{};
  // Devices such as NUL, pipes and consoles report a type other than disk and are refused here,
  // before any stat.
  if (::GetFileType(h) != FILE_TYPE_DISK)
    return fail(path + " is not a regular file", Errc::invalid_argument);
  if (!::GetFileInformationByHandle(h, &info)) return fail(lastWindowsError().wrap("stat " + path));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return fail(path + " is a directory", Errc::invalid_argument);
  // The 64-bit size comes from its two 32-bit halves.
  file.size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Dividing the 100 ns ticks by 10000 gives milliseconds; subtracting the 1601-to-1970 span in
  // milliseconds moves the count to the 1970 epoch.
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100 ns from 1601.
  file.modTimeMs_ = static_cast<std::int64_t>(ticks / 10000) - 11644473600000LL;
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      path_(std::move(other.path_)),
      size_(other.size_),
      modTimeMs_(other.modTimeMs_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this == &other) return *this;
  // -1 equals INVALID_HANDLE_VALUE, so a moved-from or never-opened object closes nothing.
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = std::exchange(other.handle_, -1);
  path_ = std::move(other.path_);
  size_ = other.size_;
  modTimeMs_ = other.modTimeMs_;
  return *this;
}

RegularFile::~RegularFile() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

Result<std::size_t> RegularFile::readAt(std::uint64_t offset, std::span<char> buffer) const {
  // The OVERLAPPED offset makes ReadFile read at that position instead of relying on a position
  // kept between calls.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // A single read is capped at 1 GiB so the count fits a DWORD; a larger buffer just gets a short
  // read, which readUpTo loops over.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), buffer.data(), want, &got, &at)) {
    // A read at or past the end with an offset fails with ERROR_HANDLE_EOF; it is turned into 0 so
    // end of file looks the same as on POSIX.
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return fail(lastWindowsError().wrap("read " + path_));
  }
  return static_cast<std::size_t>(got);
}

Result<bool> RegularFile::readUpTo(std::string& out, std::size_t maxBytes) const {
  // A file already over the limit when opened is refused without reading. Example: a 5-byte file
  // with maxBytes 4 returns false at once.
  if (size_ > maxBytes) return false;
  // Example: a 10-byte file with maxBytes 100 gets 11 bytes of room; the first read returns 10,
  // the next returns 0, and 10 <= 100 gives true.
  std::size_t got = 0;
  // One byte past the limit tells a file that grew beyond it since the opening.
  out.resize(static_cast<std::size_t>(size_) + 1);
  for (;;) {
    if (got == out.size()) {
      if (got > maxBytes) return false;
      // Room doubles, capped at maxBytes + 1, so a file that grew past the limit is caught by the
      // byte past it.
      out.resize(std::min(got * 2, maxBytes + 1));
    }
    // A read error leaves through TV_TRY with the error that readAt wrapped.
    const std::size_t n = TV_TRY(readAt(got, std::span<char>(out.data() + got, out.size() - got)));
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return got <= maxBytes;
}

Result<std::string> RegularFile::ownPath() const {
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // MAX_PATH is only a first guess; longer names are retried with the size the call reports.
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFinalPathNameByHandleW(h, out.data(), static_cast<DWORD>(out.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return fail(lastWindowsError().wrap("resolve " + path_));
    // On success the count excludes the NUL, so a count below the buffer size means the whole name
    // fit.
    if (n < out.size()) {
      out.resize(n);
      break;
    }
    out.resize(n);  // n is then the size needed, with the terminating NUL
  }
  // "\\?\C:\x" and "\\?\UNC\server\share\x" name what the caller knows as "C:\x" and
  // "\\server\share\x".
  std::string name = narrow(out);
  // Example: "\\?\UNC\server\share\x" loses its 8-character prefix and gets "\\" back, giving
  // "\\server\share\x"; "\\?\C:\x" loses 4 and gives "C:\x".
  if (name.starts_with("\\\\?\\UNC\\")) return "\\\\" + name.substr(8);
  if (name.starts_with("\\\\?\\")) return name.substr(4);
  return name;
}

Result<std::string> readFile(const std::filesystem::path& path) {
  // u8string keeps the name as UTF-8; path.string() would give the ANSI code page here.
  const auto name = path.u8string();
  const RegularFile file = TV_TRY(RegularFile::open(std::string(name.begin(), name.end())));
  std::string out;
  // One below the largest size_t, so maxBytes + 1 in readUpTo cannot wrap.
  TV_TRY(file.readUpTo(out, std::numeric_limits<std::size_t>::max() - 1));
  return out;
}

Result<bool> readFileUpTo(const std::string& path, std::string& out, std::size_t maxBytes) {
  const RegularFile file = TV_TRY(RegularFile::open(path));
  return file.readUpTo(out, maxBytes);
}

// Windows has no permission bits of this kind; the mode only matters elsewhere. The files are
// opened with the system's own call: the C runtime MinGW links against ignores fopen's "x", so
// a create through it would overwrite what is there.
namespace {

Status writeOpened(const std::filesystem::path& path, std::string_view data, DWORD disposition) {
  const auto name = path.u8string();
  const std::string shown(name.begin(), name.end());
  // path.c_str() is already wide on Windows. A share mode of 0 keeps other opens out while the
  // data is written.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(lastWindowsError().wrap("open " + shown));
  // Holds the first failure; the loop stops at a failed write, but the handle is still closed
  // below.
  Status written;
  while (!data.empty()) {
    DWORD n = 0;
    // Each write is capped at 1 GiB to fit a DWORD; the prefix is dropped by what was actually
    // written.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    if (!::WriteFile(h, data.data(), chunk, &n, nullptr)) {
      written = fail(lastWindowsError().wrap("write " + shown));
      break;
    }
    data.remove_prefix(n);
  }
  // A close failure is reported only when the writes succeeded, so the first error is the one
  // returned.
  if (!::CloseHandle(h) && written) written = fail(lastWindowsError().wrap("close " + shown));
  return written;
}

}  // namespace

// CREATE_ALWAYS creates the file or truncates an existing one; the mode is ignored.
Status writeFile(const std::filesystem::path& path, std::string_view data, unsigned) {
  return writeOpened(path, data, CREATE_ALWAYS);
}

// CREATE_NEW fails when anything already has the name, which is reported as Errc::exists.
Status createFile(const std::filesystem::path& path, std::string_view data, unsigned) {
  return writeOpened(path, data, CREATE_NEW);
}

}  // namespace tv::platform
