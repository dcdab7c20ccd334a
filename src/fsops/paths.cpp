// The host's path rules for joining and for the delete refusal.
#include <filesystem>

#include "fsops/fsops.hpp"
#include "fsops/host_path.hpp"

#ifdef _WIN32
#include "env/winpath.hpp"
#endif

namespace tv::fsops {

std::string cleanPath(std::string_view path) {
#ifdef _WIN32
  return winpath::clean(path);
#else
  if (path.empty()) return ".";
  std::string s = std::filesystem::path(path).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return s.empty() ? "." : s;
#endif
}

std::string joinPath(std::string_view folder, std::string_view name) {
#ifdef _WIN32
  return winpath::join({folder, name});
#else
  if (folder.empty()) return cleanPath(name);
  if (name.empty()) return cleanPath(folder);
  return cleanPath(std::string(folder) + "/" + std::string(name));
#endif
}

bool isOwnParent(std::string_view cleaned) {
  return std::filesystem::path(cleaned).parent_path() == std::filesystem::path(cleaned) ||
         cleaned == "/";
}

}  // namespace tv::fsops
