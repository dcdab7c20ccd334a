/*
 * Converts between UTF-8 text and filesystem paths through the wide-string conversions of
 * win_text.
 */
#include "platform/path_text.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(widen(text));
}

std::string utf8Text(const std::filesystem::path& path) {
  return narrow(path.native());
}

}  // namespace tv::platform
