#pragma once
// Translation between the Windows paths the page works with and the Linux paths programs in a
// WSL distribution need. A folder inside a distribution is reached from Windows through its
// share, \\wsl.localhost\<distro>\<path> (or the older \\wsl$\<distro>\<path>), and a path
// on such a share always runs in that distribution.
#include <optional>
#include <string>
#include <string_view>

#include "base/env_record.hpp"

namespace tv::env {

struct WslLocation {
  std::string distro;  // as written in the path
  std::string path;    // the Linux path, "/" for the share root
  bool operator==(const WslLocation&) const = default;
};

// The distribution and Linux path of a path on a WSL share (cleaned first, so slashes and
// ".." are allowed); nothing for any other path.
std::optional<WslLocation> ParseUNC(std::string_view windowsPath);

struct MountedDrive {
  char drive = 0;    // upper case
  std::string rest;  // the path below the drive's root, with forward slashes
  bool operator==(const MountedDrive&) const = default;
};

// A Windows drive as WSL mounts it: "/mnt/" and one lower-case letter, alone or before "/".
std::optional<MountedDrive> mntDrive(std::string_view linuxPath);

// The Windows path of a Linux path of `distro`: a drive path for /mnt/<letter>, otherwise the
// \\wsl.localhost\ share path.
std::string UNCPath(std::string_view distro, std::string_view linuxPath);

// The path as programs in `env` see it: unchanged for the host; for WSL the share's Linux
// path, /mnt/<letter>/... for a drive path, or the path with forward slashes.
std::string ToEnvPath(const Env& env, std::string_view windowsPath);

// The environment to run something for `path` in: the share's distribution for a path on a
// WSL share, whatever was asked; otherwise `requested` (the host when its kind is empty).
Env effective(std::string_view path, const Env& requested);

}  // namespace tv::env
