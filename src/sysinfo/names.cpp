// The rules of the system information that are plain text work.
#include <cctype>
#include <map>

#include "base/ascii.hpp"
#include "sysinfo/sysinfo.hpp"

namespace tv::sysinfo {
namespace {

// A shell-style value of os-release: quotes removed, backslash escapes resolved.
std::string unquote(std::string_view v) {
  // Quotes come off only when both ends carry the same mark: '12' gives 12, while a value opened
  // with a double quote and closed with a single one keeps both.
  v = trim(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A backslash makes the next character literal, so \" gives a quote; a backslash at the very
    // end has nothing after it and stays.
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

}  // namespace

OsName osName(const std::optional<WindowsVersionKey>& key) {
  if (!key) return {"Windows", ""};
  // The name is ProductName as given; the only change made to it is the Windows 10 to 11 rename
  // below.
  OsName out{key->productName, ""};
  std::uint64_t build = 0;
  // Only the leading digits count: "20348x" gives 20348, and an empty or non-numeric build gives 0
  // and never triggers the rename. The version below still shows the raw text.
  for (char c : key->currentBuild) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    build = build * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Windows 11 still calls itself "Windows 10" in ProductName.
  if (build >= 22000) {
    // Only the first "Windows 10" is replaced; 10 is its length.
    if (auto at = out.name.find("Windows 10"); at != std::string::npos)
      out.name.replace(at, 10, "Windows 11");
  }
  // Build 19045 with UBR 5011 and no DisplayVersion gives "build 19045.5011"; an empty key gives
  // "build .0".
  out.version = "build " + key->currentBuild + "." + std::to_string(key->ubr);
  if (!key->displayVersion.empty()) out.version = key->displayVersion + " (" + out.version + ")";
  return out;
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  bool gap = false;
  // The text is trimmed first, so no gap can lead. A gap becomes one blank only when a later
  // character follows it, so runs like "\t " shrink to a single space and nothing trails.
  for (char c : trim(text)) {
    if (kAsciiSpace.find(c) != std::string_view::npos) {
      gap = true;
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

std::optional<std::string> diskKind(std::string_view fs) {
  // Built once on first use. Types missing from the table, such as proc or iso9660, give nothing,
  // and disks() then skips the mount.
  static const std::map<std::string_view, std::string_view> kinds{
      {"ext2", "fixed"},      {"ext3", "fixed"},         {"ext4", "fixed"},
      {"xfs", "fixed"},       {"btrfs", "fixed"},        {"zfs", "fixed"},
      {"f2fs", "fixed"},      {"jfs", "fixed"},          {"reiserfs", "fixed"},
      {"bcachefs", "fixed"},  {"ntfs", "fixed"},         {"ntfs3", "fixed"},
      {"fuseblk", "fixed"},   {"overlay", "fixed"},      {"vfat", "removable"},
      {"exfat", "removable"}, {"msdos", "removable"},    {"nfs", "network"},
      {"nfs4", "network"},    {"cifs", "network"},       {"smb3", "network"},
      {"smbfs", "network"},   {"fuse.sshfs", "network"}, {"9p", "network"},
      {"tmpfs", "ram"},       {"ramfs", "ram"},
  };
  auto it = kinds.find(fs);
  if (it == kinds.end()) return std::nullopt;
  return std::string(it->second);
}

OsName osRelease(std::string_view text) {
  std::map<std::string, std::string> v;
  // Lines are split on '\n' and trimmed; blank lines, comments and lines without '=' are skipped,
  // and a key repeated later overwrites the earlier value.
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    const auto eq = line.find('=');
    if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
    v[std::string(trim(line.substr(0, eq)))] = unquote(line.substr(eq + 1));
  }
  OsName out;
  // PRETTY_NAME is preferred over NAME, and an empty value falls through to the next key; with
  // neither, the name is "Linux".
  for (const char* key : {"PRETTY_NAME", "NAME"}) {
    if (auto it = v.find(key); it != v.end() && !it->second.empty()) {
      out.name = it->second;
      break;
    }
  }
  if (out.name.empty()) out.name = "Linux";
  // VERSION_ID comes first, so Debian yields "12" rather than "12 (bookworm)"; BUILD_ID is the
  // last resort.
  for (const char* key : {"VERSION_ID", "VERSION", "BUILD_ID"}) {
    if (auto it = v.find(key); it != v.end() && !it->second.empty()) {
      out.version = it->second;
      break;
    }
  }
  return out;
}

std::vector<Mount> parseMounts(std::string_view text) {
  auto decode = [](std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Only a backslash followed by three octal digits, the first 0 to 3 (at most 255), is
      // decoded: \040 gives 0*64 + 4*8 + 0 = 32, a blank. Anything else is copied as it stands.
      if (s[i] == '\\' && i + 3 < s.size()) {
        const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
        if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
          out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
          i += 3;
          continue;
        }
      }
      out += s[i];
    }
    return out;
  };
  std::vector<Mount> mounts;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    std::vector<std::string_view> fields;
    // Only the first three blank-separated fields (device, mount point, type) are split off; the
    // options and counters are never looked at. A leading or doubled blank yields an empty piece,
    // which is not kept.
    while (!line.empty() && fields.size() < 3) {
      const auto sp = line.find(' ');
      if (sp != 0) fields.push_back(line.substr(0, sp));
      line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    }
    // Lines with fewer than three fields, such as an empty line or "bad line", are dropped.
    if (fields.size() < 3) continue;
    mounts.push_back({decode(fields[0]), decode(fields[1]), decode(fields[2])});
  }
  return mounts;
}

// The branch is chosen at compile time from the target macros of GCC, Clang or MSVC.
std::string buildArch() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
  return "386";
#else
  return "unknown";
#endif
}

std::string runtimeVersion() {
  // The compiler's __VERSION__ string literal is joined to "gcc " at compile time.
  return "gcc " __VERSION__;
}

}  // namespace tv::sysinfo
