#pragma once
#include <string>

#include "base/error.hpp"

namespace tv::platform {

// Shows the entry in the desktop's file manager: asks the session's file manager to show the
// entry selected (the FileManager1 call), and otherwise opens the folder that holds it. Does not
// wait for the file manager; only a failure to start it is an error.
Status revealInFileManager(const std::string& path);

// "file://" and the absolute path, every byte outside the unreserved set and "/" escaped, so
// the name survives any list syntax it is passed through.
std::string fileUri(const std::string& absolutePath);

}  // namespace tv::platform
