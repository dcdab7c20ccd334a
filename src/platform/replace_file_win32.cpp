/*
 * On Windows the data is written to a randomly named temporary beside the target and flushed.
 * ReplaceFileW then puts it over an existing target, or MoveFileExW moves it into place when there
 * is no target yet. The temporary is deleted whenever writing or moving fails. newMode is ignored.
 * renameNoReplace reports an existing destination as Errc::exists.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "base/text.hpp"
#include "platform/random.hpp"
#include "platform/replace_file.hpp"
#include "platform/win_error.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {
namespace fs = std::filesystem;

namespace {

Error fileError(const std::string& what, const fs::path& path, DWORD err) {
  const Error cause = windowsError(err);
  return Error(what + " " + quote(utf8(path)) + ": " + cause.text, cause.code);
}

// A symbolic link stays a link: the file it points to is the one replaced.
fs::path finalTarget(const fs::path& path) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    // canonical follows the whole chain of links; when it fails, the link path itself is written.
    fs::path target = fs::canonical(path, ec);
    if (!ec) return target;
  }
  return path;
}

struct OwnedHandle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~OwnedHandle() {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
};

}  // namespace

Status replaceFile(const fs::path& path, std::string_view data, unsigned /*newMode*/) {
  const fs::path target = finalTarget(path);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string suffix = TV_TRY(randomBytes(6));
  for (char& c : suffix)
    c = "abcdefghijklmnopqrstuvwxyz0123456789"[static_cast<unsigned char>(c) % 36];
  const fs::path temporary =
      dir / fs::path(widen("." + utf8(target.filename()) + ".talvoro-tmp-" + suffix));
  const DWORD written = [&]() -> DWORD {
    OwnedHandle file;
    // CREATE_NEW fails on an existing name, so a name collision is reported rather than
    // overwriting another file; share mode 0 keeps others out while writing.
    file.h = ::CreateFileW(temporary.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE) return ::GetLastError();
    for (std::size_t at = 0; at < data.size();) {
      DWORD wrote = 0;
      // Chunks are capped at 1 << 30 bytes so that each size fits a DWORD; the position advances
      // by the bytes actually written.
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(data.size() - at, 1u << 30));
      if (!::WriteFile(file.h, data.data() + at, want, &wrote, nullptr)) return ::GetLastError();
      at += wrote;
    }
    return ::FlushFileBuffers(file.h) ? DWORD{0} : ::GetLastError();
  }();
  // The handle is already closed when the lambda returns, so DeleteFileW can remove the temporary.
  if (written != 0) {
    ::DeleteFileW(temporary.wstring().c_str());
    return std::unexpected(fileError("cannot write", target, written));
  }
  std::error_code ec;
  const bool exists = fs::exists(target, ec);
  // ReplaceFile keeps what makes the file the same file to its user (its security descriptor,
  // attributes and creation time); a new file is simply moved into place.
  const BOOL done = exists
                        ? ::ReplaceFileW(target.wstring().c_str(), temporary.wstring().c_str(),
                                         nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                        : ::MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                                        MOVEFILE_WRITE_THROUGH);
  if (!done) {
    const DWORD err = ::GetLastError();
    ::DeleteFileW(temporary.wstring().c_str());
    return std::unexpected(fileError("cannot write", target, err));
  }
  return {};
}

Status renameNoReplace(const fs::path& from, const fs::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING an entry at `to` makes the move fail.
  if (::MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), 0)) return {};
  const DWORD err = ::GetLastError();
  // Both codes are treated as an existing entry at the destination.
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS)
    return fail(quote(utf8(to)) + " already exists", Errc::exists);
  return std::unexpected(fileError("cannot rename", from, err));
}

}  // namespace tv::platform
