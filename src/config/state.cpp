/*
 * Returns the first non-empty of activeFolder, folder and the first open folder.
 */
#include "config/state.hpp"

namespace tv::config {

std::string State::PrimaryFolder() const {
  if (!activeFolder.empty()) return activeFolder;
  if (!folder.empty()) return folder;
  if (!folders.empty()) return folders.front();
  return {};
}

}  // namespace tv::config
