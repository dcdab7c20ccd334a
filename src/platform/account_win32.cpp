#ifdef _WIN32
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include "platform/account.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

std::string accountName() {
  // DOMAIN\name, the form Windows shows for the account.
  ULONG size = 0;
  ::GetUserNameExW(NameSamCompatible, nullptr, &size);
  if (size == 0) return {};
  std::wstring name(size, L'\0');
  if (!::GetUserNameExW(NameSamCompatible, name.data(), &size)) return {};
  name.resize(size);
  return narrow(name);
}

}  // namespace tv::platform
#endif  // _WIN32
