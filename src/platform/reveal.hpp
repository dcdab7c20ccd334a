#pragma once
#include <string>

#include "base/error.hpp"

namespace tv::platform {

// Shows the entry in the desktop's file manager: opens the folder that holds it. Does not
// wait for the file manager; only a failure to start it is an error.
Status revealInFileManager(const std::string& path);

}  // namespace tv::platform
