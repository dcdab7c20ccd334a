#pragma once
// Path cleaning by the host's rules (Windows rules on Windows, POSIX elsewhere).
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace tv::fsops {

using platform::HostOs;

std::string cleanPath(std::string_view path, HostOs host = platform::kHostOs);
// A volume or share root, or "/": the path is its own parent.
bool isOwnParent(std::string_view cleaned, HostOs host = platform::kHostOs);

}  // namespace tv::fsops
