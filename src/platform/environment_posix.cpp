/*
 * getEnv and setEnv over the C library's environment calls; each name is copied into a std::string
 * to get a terminated C string.
 */
#include <cstdlib>
#include <string>

#include "platform/environment.hpp"

namespace tv::platform {

const char kPathListSeparator = ':';

std::optional<std::string> getEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void setEnv(std::string_view name, const std::optional<std::string>& value) {
  const std::string key(name);
  // The third argument, 1, replaces a value that is already set.
  if (value)
    ::setenv(key.c_str(), value->c_str(), 1);
  else
    ::unsetenv(key.c_str());
}

}  // namespace tv::platform
