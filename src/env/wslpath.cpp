#include "env/wslpath.hpp"

#include "base/ascii.hpp"
#include "env/winpath.hpp"

namespace tv::env {
std::optional<WslLocation> ParseUNC(std::string_view windowsPath) {
  const std::string p = winpath::clean(windowsPath);
  std::string_view rest = p;
  if (startsWithFold(rest, R"(\\wsl.localhost\)")) {
    rest.remove_prefix(16);
  } else if (startsWithFold(rest, R"(\\wsl$\)")) {
    rest.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const auto slash = rest.find('\\');
  const std::string_view distro = rest.substr(0, slash);
  // inside keeps its leading backslash, so toSlash turns "\home\x" into "/home/x". A bare distro
  // gives an empty inside, which is reported as "/".
  const std::string_view inside = slash == std::string_view::npos ? "" : rest.substr(slash);
  // The share pattern's "rest of the path" stops at a line break.
  if (distro.empty() || inside.find('\n') != std::string_view::npos) return std::nullopt;
  return WslLocation{std::string(distro), inside.empty() ? "/" : winpath::toSlash(inside)};
}

std::optional<MountedDrive> mntDrive(std::string_view linuxPath) {
  if (linuxPath.size() < 6 || !linuxPath.starts_with("/mnt/")) return std::nullopt;
  const char letter = linuxPath[5];
  if (letter < 'a' || letter > 'z') return std::nullopt;
  // The letter must end the path or be followed by a slash, so "/mnt/ab" is refused here.
  if (linuxPath.size() > 6 && linuxPath[6] != '/') return std::nullopt;
  // For "/mnt/d/" (size 7) rest is empty, the same as for "/mnt/d".
  const std::string_view rest = linuxPath.size() > 7 ? linuxPath.substr(7) : "";
  return MountedDrive{static_cast<char>(letter - 'a' + 'A'), std::string(rest)};
}

std::string UNCPath(std::string_view distro, std::string_view linuxPath) {
  if (auto m = mntDrive(linuxPath))
    return std::string{m->drive, ':', '\\'} + winpath::fromSlash(m->rest);
  // A relative path lands at the share root just like an absolute one, so "home/ana" and
  // "/home/ana" give the same share path.
  if (linuxPath.starts_with('/')) linuxPath.remove_prefix(1);
  return R"(\\wsl.localhost\)" + std::string(distro) + "\\" + winpath::fromSlash(linuxPath);
}

std::string ToEnvPath(const Env& env, std::string_view windowsPath) {
  if (!env.isWSL()) return std::string(windowsPath);
  // This is checked before drive letters, so a share path yields its own Linux path even when it
  // names a distro other than env's.
  if (auto loc = ParseUNC(windowsPath)) return loc->path;
  const std::string_view volume = winpath::volumeName(windowsPath);
  // A two-character volume is a drive such as "C:", which becomes /mnt/c plus the rest; "D:" alone
  // gives "/mnt/d".
  if (volume.size() == 2) {
    const char drive = toLowerAscii(volume[0]);
    return "/mnt/" + std::string(1, drive) + winpath::toSlash(windowsPath.substr(2));
  }
  // Any other path, such as another machine's share, only has its backslashes turned into slashes.
  return winpath::toSlash(windowsPath);
}

Env effective(std::string_view path, const Env& requested) {
  // A share path overrides requested entirely, even when requested names a different WSL
  // distribution.
  if (auto loc = ParseUNC(path)) return Env{"wsl", loc->distro};
  if (requested.kind.empty()) return WindowsEnv;
  return requested;
}

}  // namespace tv::env
