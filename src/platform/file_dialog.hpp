#pragma once
// The system's own dialogs for choosing a folder, a file to open, or where to save: the common
// item dialogs on Windows, for a window that is not ours (the browser's app window). Other
// systems have none here (the desktop window uses its toolkit's); the page then offers its own
// picker. The chosen path, or an empty text when the user cancels.
#include <string>

#include "base/error.hpp"

namespace tv::platform {

inline constexpr const char* kNoNativeDialog = "no native dialog is available";

Result<std::string> chooseFolder(const std::string& initialFolder);
Result<std::string> chooseFileToOpen(const std::string& initialFolder);
Result<std::string> chooseSaveTarget(const std::string& initialFolder,
                                     const std::string& suggestedName);

}  // namespace tv::platform
