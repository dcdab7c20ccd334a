#pragma once
// System information for the about box: operating system, machine, memory, disks and the
// versions the program runs on. Every item is best effort: what cannot be read stays empty or
// zero, and gathering never fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json.hpp"

namespace tv::sysinfo {

struct Disk {
  std::string path;   // drive root (C:\) or mount point (/home)
  std::string label;  // volume label, may be empty
  std::string fs;     // file system name, empty when unknown
  std::string kind;   // "fixed", "removable", "network" or "ram"
  std::uint64_t total = 0;
  std::uint64_t free = 0;  // available to the current user

  static constexpr auto jsonFields() {
    using D = Disk;
    using json::field;
    return std::tuple{field("path", &D::path), field("label", &D::label), field("fs", &D::fs),
                      field("kind", &D::kind), field("total", &D::total), field("free", &D::free)};
  }
};

struct Info {
  std::string os;
  std::string osVersion;
  std::string arch;  // "amd64", "arm64", ...
  std::string host;
  std::string user;
  std::string cpu;
  int cores = 0;
  std::int64_t uptimeSec = 0;
  std::uint64_t memTotal = 0;
  std::uint64_t memFree = 0;
  std::vector<Disk> disks;
  std::string runtimeVersion;
  std::string webView2;  // the web view's version (WebView2, or WebKitGTK on Linux)
  std::uint64_t processMem = 0;

  static constexpr auto jsonFields() {
    using I = Info;
    using json::field;
    return std::tuple{field("os", &I::os),
                      field("osVersion", &I::osVersion),
                      field("arch", &I::arch),
                      field("host", &I::host),
                      field("user", &I::user),
                      field("cpu", &I::cpu),
                      field("cores", &I::cores),
                      field("uptimeSec", &I::uptimeSec),
                      field("memTotal", &I::memTotal),
                      field("memFree", &I::memFree),
                      field("disks", &I::disks),
                      field("runtimeVersion", &I::runtimeVersion),
                      field("webView2", &I::webView2),
                      field("processMem", &I::processMem)};
  }
};

// Gathers the record. The web view's version comes from the window shell, which alone links
// the web view (empty in browser mode).
Info Get(std::string_view webViewVersion);

// ---- pieces with rules of their own, pure so they are tested on every host ----

// The processor architecture this program was built for, in the usual short names ("amd64",
// "arm64"), and the compiler it was built with.
std::string buildArch();
std::string runtimeVersion();

// The values of Windows' CurrentVersion key that name the system.
struct WindowsVersionKey {
  std::string productName;
  std::string displayVersion;
  std::string currentBuild;
  std::uint64_t ubr = 0;
};
struct OsName {
  std::string name;
  std::string version;
  bool operator==(const OsName&) const = default;
};
// The product name (Windows 10 builds from 22000 on are Windows 11) and "23H2 (build
// 22631.4460)"; "Windows" with no version when the key could not be opened.
OsName osName(const std::optional<WindowsVersionKey>& key);

// Runs of white space as single blanks, none at either end.
std::string collapseSpaces(std::string_view text);

// The "kind" of a Linux file system type, or nothing for types that are not storage (proc,
// cgroup, optical discs, ...).
std::optional<std::string> diskKind(std::string_view fsType);

// The name and version of /etc/os-release's text ("Debian GNU/Linux 12 (bookworm)", "12").
OsName osRelease(std::string_view text);

struct Mount {
  std::string device;
  std::string path;
  std::string fs;
  bool operator==(const Mount&) const = default;
};
// The entries of /proc/self/mounts, with the octal escapes (\040 for a blank) decoded.
std::vector<Mount> parseMounts(std::string_view text);

}  // namespace tv::sysinfo
