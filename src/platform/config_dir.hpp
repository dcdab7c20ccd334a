#pragma once
#include <filesystem>

#include "base/error.hpp"

namespace tv::platform {

// The user's own folder for application configuration: the roaming application-data folder
// (%AppData%) on Windows; $XDG_CONFIG_HOME, else ~/.config, elsewhere. It is not created here.
Result<std::filesystem::path> userConfigDir();

}  // namespace tv::platform
