#include "runner/expand.hpp"

#include <array>
#include <utility>

#include "env/command.hpp"
#include "env/winpath.hpp"
#include "env/wslpath.hpp"

namespace tv::runner {
namespace {

// Windows rules apply to Windows hosts and to any path written the Windows way (a drive, a
// share, a backslash); a plain POSIX path on a POSIX host keeps the host's rules.
bool windowsRules(std::string_view path, HostOs host) {
  return host == HostOs::windows || !winpath::volumeName(path).empty() ||
         path.find('\\') != std::string_view::npos;
}

bool isSep(char c, bool windows) {
  return c == '/' || (windows && c == '\\');
}

std::string parentDir(std::string_view path, HostOs host) {
  const bool win = windowsRules(path, host);
  if (!win) {
    const auto i = path.rfind('/');
    if (i == std::string_view::npos) return ".";
    if (i == 0) return "/";
    return std::string(path.substr(0, i));
  }
  const std::string_view vol = winpath::volumeName(path);
  std::size_t i = path.size();
  while (i > vol.size() && !isSep(path[i - 1], true))
    --i;
  std::string dir = winpath::clean(path.substr(vol.size(), i - vol.size()));
  if (dir == "." && vol.size() > 2) return std::string(vol);
  return std::string(vol) + dir;
}

std::string baseOf(std::string_view path, HostOs host) {
  if (path.empty()) return ".";
  const bool win = windowsRules(path, host);
  while (path.size() > 1 && isSep(path.back(), win))
    path.remove_suffix(1);
  if (win) path.remove_prefix(winpath::volumeName(path).size());
  std::size_t i = path.size();
  while (i > 0 && !isSep(path[i - 1], win))
    --i;
  path.remove_prefix(i);
  if (path.empty()) return win ? "\\" : "/";
  return std::string(path);
}

// cmd.exe passes the quoted value on to a program whose own parser reads a backslash right
// before the closing quote as an escaped quote ("C:\" would swallow the rest of the line), so
// trailing backslashes are doubled inside the quotes.
std::string windowsQuote(std::string_view text) {
  std::string s(text);
  std::size_t n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == '\\')
    ++n;
  s.append(n, '\\');
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + '"';
}

std::string quote(const Env& env, std::string_view text, HostOs host) {
  if (!env.isWSL() && host == HostOs::windows) return windowsQuote(text);
  return env::ShellQuote(env, text, host);
}

// One pass over `text`: each needle found is replaced by its value; replaced text is not
// looked at again.
template <std::size_t N>
std::string replaceOnce(std::string_view text,
                        const std::array<std::pair<std::string, std::string>, N>& pairs) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [needle, value] : pairs) {
      if (!needle.empty() && text.substr(i).starts_with(needle)) {
        out += value;
        i += needle.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace

PathParts splitPath(std::string_view file, HostOs host) {
  PathParts p;
  p.dir = parentDir(file, host);
  p.base = baseOf(file, host);
  // The extension runs from the last dot of the base; "." and ".bashrc" have no name left.
  const auto dot = p.base.rfind('.');
  p.name = dot == std::string::npos ? p.base : p.base.substr(0, dot);
  return p;
}

std::string Expand(std::string_view tmpl, const Env& env, std::string_view file,
                   std::string_view folder, HostOs host) {
  const PathParts parts = splitPath(file, host);
  std::string dir(folder);
  if (dir.empty() && !file.empty()) dir = parts.dir;
  const std::string filePath = file.empty() ? std::string() : env::ToEnvPath(env, file);
  const std::array<std::pair<std::string, std::string>, 5> vars{{
      {"{file}", quote(env, filePath, host)},
      {"{dir}", quote(env, env::ToEnvPath(env, dir), host)},
      {"{base}", quote(env, parts.base, host)},
      {"{name}", quote(env, parts.name, host)},
      {"{distro}", quote(env, env.distro, host)},
  }};
  return replaceOnce(tmpl, vars);
}

std::string windowsArg(std::string_view text) {
  auto plain = [](char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("_./:\\~@%+=,-").find(c) != std::string_view::npos;
  };
  bool ok = !text.empty();
  for (char c : text)
    ok = ok && plain(c);
  if (ok) return std::string(text);
  return windowsQuote(text);
}

std::string windowsLine(std::string_view tmpl, const Env& env, std::string_view folder,
                        HostOs host) {
  std::string line = Expand(tmpl, env, "", folder, host);
  if (!env.isWSL()) return line;
  const std::string linuxDir = env::ToEnvPath(env, folder);
  const std::array<std::pair<std::string, std::string>, 2> swaps{{
      {env::ShellQuote(env, linuxDir, host), windowsArg(linuxDir)},
      {env::ShellQuote(env, env.distro, host), windowsArg(env.distro)},
  }};
  return replaceOnce(line, swaps);
}

}  // namespace tv::runner
