// The record on Linux, from /etc/os-release, /proc and the mounted file systems.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/account.hpp"
#include "sysinfo/sysinfo.hpp"

namespace tv::sysinfo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a missing or unreadable file gives an empty string, which the
// parsers below turn into zero or empty values.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after "Key:" in a /proc file of such lines ("MemTotal:  16318532 kB").
std::uint64_t procValue(const std::string& text, std::string_view key) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The key must be followed directly by ':', so "MemTotal" does not match a longer key that
    // starts the same way. strtoull skips the blanks after the colon and stops at " kB", so
    // "MemTotal:  16318532 kB" gives 16318532; a key that is absent gives 0.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
    return std::strtoull(line.c_str() + key.size() + 1, nullptr, 10);
  }
  return 0;
}

std::string cpuName() {
  std::istringstream in(readText("/proc/cpuinfo"));
  for (std::string line; std::getline(in, line);) {
    // The first line starting with "model name" or "Model" wins; the text after its colon is
    // returned with its blanks collapsed.
    if (!line.starts_with("model name") && !line.starts_with("Model")) continue;
    const auto colon = line.find(':');
    if (colon != std::string::npos) return collapseSpaces(line.substr(colon + 1));
  }
  return {};
}

// Device (resolved) -> label, from the links udev keeps in /dev/disk/by-label.
std::map<std::string, std::string> labels() {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // A missing by-label directory sets ec and the loop never runs, leaving the map empty; an error
  // while stepping also ends it.
  for (fs::directory_iterator it("/dev/disk/by-label", ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code rec;
    // The link is resolved to the device node, the same form disks() looks up; a broken link is
    // skipped.
    const fs::path device = fs::canonical(it->path(), rec);
    if (rec) continue;
    // udev writes unsafe characters as \xNN.
    const std::string name = it->path().filename().string();
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
      // An escape needs two hex digits after the x, so i + 3 must still be in range: "\x20"
      // becomes a blank, and i moves past all four characters.
      if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
        label += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
        i += 3;
        continue;
      }
      label += name[i];
    }
    out[device.string()] = label;
  }
  return out;
}

bool systemArea(std::string_view path) {
  for (std::string_view area : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
    // A prefix counts only at a path boundary: "/devices" is not under "/dev", "/dev/shm" is.
    // Indexing at area.size() is in range because a path that starts with the area and differs
    // from it is longer.
    if (path == area || (path.starts_with(area) && path[area.size()] == '/')) return true;
  }
  return false;
}

// Lists one disk per storage mount. A mount point seen twice, or a /dev device seen twice, keeps
// only its first entry in /proc/self/mounts order.
std::vector<Disk> disks() {
  std::vector<Disk> out;
  const auto byLabel = labels();
  std::set<std::string> seenDevices, seenPaths;
  for (const Mount& m : parseMounts(readText("/proc/self/mounts"))) {
    const auto kind = diskKind(m.fs);
    if (!kind || systemArea(m.path) || !seenPaths.insert(m.path).second) continue;
    // A device mounted again (bind mounts) is one disk; file systems without a device
    // (tmpfs, overlay) are told apart by their mount point alone.
    if (m.device.starts_with("/dev/") && !seenDevices.insert(m.device).second) continue;
    std::error_code ec;
    const fs::space_info space = fs::space(m.path, ec);
    // A mount point that cannot be queried, or reports no capacity, is left out.
    if (ec || space.capacity == 0) continue;
    Disk d{m.path, "", m.fs, *kind, space.capacity, space.available};
    std::error_code rec;
    // The device is resolved the same way as the keys of labels(), so a device given through
    // another link still finds its label; a device with no by-label link keeps an empty label.
    if (auto it = byLabel.find(fs::canonical(m.device, rec).string()); !rec && it != byLabel.end())
      d.label = it->second;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

Info Get(std::string_view webViewVersion) {
  Info info;
  info.arch = buildArch();
  info.cores = static_cast<int>(std::thread::hardware_concurrency());
  info.runtimeVersion = runtimeVersion();
  info.webView2 = std::string(webViewVersion);

  const OsName os = osRelease(readText("/etc/os-release"));
  info.os = os.name;
  const std::string kernel = collapseSpaces(readText("/proc/sys/kernel/osrelease"));
  info.osVersion = os.version;
  // With the kernel text, osVersion becomes "12 (kernel 6.1.0)", or "(kernel 6.1.0)" alone when
  // os-release gave no version; without it, the os-release version stands.
  if (!kernel.empty())
    info.osVersion = (os.version.empty() ? "" : os.version + " ") + "(kernel " + kernel + ")";

  info.host = collapseSpaces(readText("/proc/sys/kernel/hostname"));
  info.user = platform::accountName();
  info.cpu = cpuName();
  // /proc/uptime starts with seconds as a decimal ("3456.78 ..."); strtoll stops at the point,
  // giving 3456.
  info.uptimeSec = std::strtoll(readText("/proc/uptime").c_str(), nullptr, 10);

  const std::string meminfo = readText("/proc/meminfo");
  // The kernel reports these figures in kB, hence the factor of 1024. MemAvailable, the kernel's
  // estimate of memory usable without swapping, fills memFree.
  info.memTotal = procValue(meminfo, "MemTotal") * 1024;
  info.memFree = procValue(meminfo, "MemAvailable") * 1024;
  info.processMem = procValue(readText("/proc/self/status"), "VmRSS") * 1024;
  info.disks = disks();
  return info;
}

}  // namespace tv::sysinfo
