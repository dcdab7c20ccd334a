// Windows: the system's data protection for the current user seals the secret; the key folder
// is not used.
#ifdef _WIN32
// dpapi.h needs the types and macros windows.h defines.
#include <windows.h>

#include <dpapi.h>

#include "platform/secret.hpp"

namespace tv::platform {
namespace {

std::string lastErrorText() {
  DWORD code = ::GetLastError();
  char* buf = nullptr;
  DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
  std::string text = n ? std::string(buf, n) : "error " + std::to_string(code);
  if (buf) ::LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
    text.pop_back();
  return text;
}

// Copies the system's buffer and releases it.
std::string take(DATA_BLOB& out) {
  std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
  ::SecureZeroMemory(out.pbData, out.cbData);
  ::LocalFree(out.pbData);
  return bytes;
}

}  // namespace

Result<std::string> protectSecret(const std::filesystem::path&, std::string_view clear) {
  DATA_BLOB in{static_cast<DWORD>(clear.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(clear.data()))};
  DATA_BLOB out{};
  if (!::CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return fail(lastErrorText());
  return take(out);
}

Result<std::string> revealSecret(const std::filesystem::path&, std::string_view sealed) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
    return fail(lastErrorText());
  return take(out);
}

}  // namespace tv::platform
#endif
