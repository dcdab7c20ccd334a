#include <windows.h>

#include <string>

#include "platform/environment.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

const char kPathListSeparator = ';';

std::optional<std::string> getEnv(std::string_view name) {
  const std::wstring key = widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n =
        ::GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // Too small: n is the size needed, with the terminating null.
    if (n >= value.size()) {
      value.resize(n);
      continue;
    }
    value.resize(n);
    return narrow(value);
  }
}

void setEnv(std::string_view name, const std::optional<std::string>& value) {
  const std::wstring key = widen(name);
  // The C runtime keeps its own copy, which children started through it and getenv read.
  if (value) {
    ::SetEnvironmentVariableW(key.c_str(), widen(*value).c_str());
    ::_wputenv_s(key.c_str(), widen(*value).c_str());
  } else {
    ::SetEnvironmentVariableW(key.c_str(), nullptr);
    ::_wputenv_s(key.c_str(), L"");
  }
}

}  // namespace tv::platform
