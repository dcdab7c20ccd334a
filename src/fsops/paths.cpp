// The host's path rules for joining and for the delete refusal.
#include <filesystem>

#include "env/winpath.hpp"
#include "fsops/fsops.hpp"
#include "fsops/host_path.hpp"
#include "platform/path_text.hpp"

namespace tv::fsops {

std::string cleanPath(std::string_view path, HostOs host) {
  if (host == HostOs::windows) return winpath::clean(path);
  if (path.empty()) return ".";
  // The generic form, from UTF-8: a Windows build would otherwise normalise with backslashes
  // and read the text in its ANSI code page.
  const std::u8string normal = platform::pathFromUtf8(path).lexically_normal().generic_u8string();
  std::string s(normal.begin(), normal.end());
  while (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return s.empty() ? "." : s;
}

std::string joinPath(std::string_view folder, std::string_view name, HostOs host) {
  if (host == HostOs::windows) return winpath::join({folder, name});
  if (folder.empty()) return cleanPath(name, host);
  if (name.empty()) return cleanPath(folder, host);
  return cleanPath(std::string(folder) + "/" + std::string(name), host);
}

bool isOwnParent(std::string_view cleaned, HostOs host) {
  if (host == HostOs::posix) return cleaned == "/";
  // C:\, \\server\share\ and \\?\C:\ as clean gives them, with or without the last separator.
  const std::string_view volume = winpath::volumeName(cleaned);
  if (volume.empty()) return false;
  const std::string_view rest = cleaned.substr(volume.size());
  return rest.empty() || (rest.size() == 1 && winpath::isSeparator(rest[0]));
}

}  // namespace tv::fsops
