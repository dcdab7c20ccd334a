/*
 * On POSIX, narrow path strings are already UTF-8, so both conversions copy the text unchanged.
 */
#include "platform/path_text.hpp"

namespace tv::platform {

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

std::string utf8Text(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace tv::platform
