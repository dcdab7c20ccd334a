// Windows: the system's data protection for the current user seals the secret; the key folder
// is not used.
#ifdef _WIN32
// dpapi.h needs the types and macros windows.h defines.
#include <windows.h>

#include <dpapi.h>

#include "platform/secret.hpp"
#include "platform/win_error.hpp"

namespace tv::platform {
namespace {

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
    return fail(lastWindowsError());
  return take(out);
}

Result<std::string> revealSecret(const std::filesystem::path&, std::string_view sealed) {
  DATA_BLOB in{static_cast<DWORD>(sealed.size()),
               reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
  DATA_BLOB out{};
  if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
    return fail(lastWindowsError());
  return take(out);
}

}  // namespace tv::platform
#endif
