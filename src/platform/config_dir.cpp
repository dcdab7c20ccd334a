#include "platform/config_dir.hpp"

#include <cstdlib>

namespace tv::platform {

#ifdef _WIN32

Result<std::filesystem::path> userConfigDir() {
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  if (!appData || !*appData) return fail("%AppData% is not defined", Errc::not_found);
  return std::filesystem::path(appData);
}

#else

Result<std::filesystem::path> userConfigDir() {
  // A relative $XDG_CONFIG_HOME is to be ignored (XDG base directory rules): it would put the
  // settings wherever the program happened to start.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    std::filesystem::path dir(xdg);
    if (dir.is_absolute()) return dir;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home)
    return fail("neither $XDG_CONFIG_HOME nor $HOME are defined", Errc::not_found);
  return std::filesystem::path(home) / ".config";
}

#endif

}  // namespace tv::platform
