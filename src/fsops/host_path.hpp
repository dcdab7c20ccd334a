#pragma once
// Path cleaning by the host's rules (Windows rules on Windows, POSIX elsewhere).
#include <string>
#include <string_view>

namespace tv::fsops {

std::string cleanPath(std::string_view path);
// A volume or share root, or "/": the path is its own parent.
bool isOwnParent(std::string_view cleaned);

}  // namespace tv::fsops
