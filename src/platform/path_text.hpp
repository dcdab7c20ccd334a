#pragma once
// Paths as UTF-8 text and back. The rest of the program speaks UTF-8; std::filesystem's narrow
// strings are UTF-8 on POSIX systems but the ANSI code page on Windows, where a name such as
// "proyecto ñ" would be lost on the way.
#include <filesystem>
#include <string>
#include <string_view>

namespace tv::platform {

std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Text(const std::filesystem::path& path);

}  // namespace tv::platform
