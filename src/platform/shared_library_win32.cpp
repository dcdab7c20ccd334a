/*
 * The Windows loader gets the folder from GetModuleFileNameW for the executable, opens the module
 * by full path with LoadLibraryExW, and looks up symbols with GetProcAddress. Handles are never
 * freed, so modules stay loaded until the process ends.
 */
#include <windows.h>

#include <string>
#include <utility>

#include "base/text.hpp"
#include "platform/shared_library.hpp"
#include "platform/win_error.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

Result<std::string> programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return fail("cannot find the program's folder: " + lastWindowsError().text);
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats, for example from 260 to 520 characters.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Either separator may end the folder; a path with neither is returned whole.
  const auto cut = path.find_last_of(L"\\/");
  return narrow(cut == std::wstring::npos ? path : path.substr(0, cut));
}

Result<SharedLibrary> SharedLibrary::openBesideProgram(std::string_view fileName) {
  std::string path = TV_TRY(programFolder()) + "\\" + std::string(fileName);
  // A full path and no search: no other file of that name is ever loaded instead.
  HMODULE module =
      ::LoadLibraryExW(widen(path).c_str(), nullptr,
                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr)
    return fail("cannot load " + quote(path) + ": " + lastWindowsError().text, Errc::not_found);
  return SharedLibrary(reinterpret_cast<void*>(module), std::move(path));
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    // There is no FreeLibrary for the replaced handle: as with the destructor, the module is left
    // loaded.
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

// The module stays mapped, as on other systems: toolkits leave threads behind.
SharedLibrary::~SharedLibrary() = default;

Result<void*> SharedLibrary::symbol(const char* name) const {
  FARPROC address = ::GetProcAddress(static_cast<HMODULE>(handle_), name);
  if (address == nullptr) return fail(quote(path_) + " has no " + quote(name));
  return reinterpret_cast<void*>(address);
}

}  // namespace tv::platform
