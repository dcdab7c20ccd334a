#pragma once
// The system's own text for a Windows error code, which is what the user sees. Windows only.
#ifdef _WIN32
#include <windows.h>

#include <string>
#include <utility>

#include "base/error.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

inline Error windowsError(DWORD err) {
  wchar_t* text = nullptr;
  ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, err, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = text ? narrow(text) : "error " + std::to_string(err);
  if (text) ::LocalFree(text);
  // The texts end in a full stop and a line break; they are joined into longer messages.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  Errc code = Errc::other;
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY)
    code = Errc::not_found;
  if (err == ERROR_ACCESS_DENIED) code = Errc::permission_denied;
  if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) code = Errc::exists;
  return Error(std::move(message), code);
}

inline Error lastWindowsError() {
  return windowsError(::GetLastError());
}

}  // namespace tv::platform
#endif  // _WIN32
