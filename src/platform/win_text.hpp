#pragma once
// UTF-8 to UTF-16 and back for the wide Windows calls. Windows only.
#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace tv::platform {

inline std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

inline std::string narrow(std::wstring_view s) {
  if (s.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

// A path as UTF-8 text, for messages and for the narrow interfaces of the rest of the program.
inline std::string utf8(const std::filesystem::path& p) {
  return narrow(p.native());
}

}  // namespace tv::platform
#endif  // _WIN32
