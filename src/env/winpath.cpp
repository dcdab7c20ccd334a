#include "env/winpath.hpp"

#include "base/ascii.hpp"

namespace tv::winpath {
namespace {

// `path` starts with `prefix` (letters compared without case, either slash matching a
// separator) and the prefix is followed by the end or a separator.
bool hasPrefixFold(std::string_view path, std::string_view prefix) {
  if (path.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (isSeparator(prefix[i])) {
      if (!isSeparator(path[i])) return false;
    } else if (toLowerAscii(prefix[i]) != toLowerAscii(path[i])) {
      return false;
    }
  }
  return path.size() == prefix.size() || isSeparator(path[prefix.size()]);
}

// Length of a share volume whose host starts at `from`: up to the separator after the share.
std::size_t shareLength(std::string_view path, std::size_t from) {
  int separators = 0;
  for (std::size_t i = from; i < path.size(); ++i) {
    if (isSeparator(path[i]) && ++separators == 2) return i;
  }
  return path.size();
}

std::size_t volumeLength(std::string_view path) {
  // Only a letter names a drive: "\\:" is a rooted path, and cleaning it must stay one.
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return 2;
  if (path.empty() || !isSeparator(path[0])) return 0;
  if (hasPrefixFold(path, R"(\\.\UNC)")) return shareLength(path, 8);
  if (hasPrefixFold(path, R"(\\.)") || hasPrefixFold(path, R"(\\?)") ||
      hasPrefixFold(path, R"(\??)")) {
    // A device path: the volume is the prefix and the device's name.
    if (path.size() == 3) return 3;
    for (std::size_t i = 4; i < path.size(); ++i)
      if (isSeparator(path[i])) return i;
    return path.size();
  }
  if (path.size() >= 2 && isSeparator(path[1])) return shareLength(path, 2);
  return 0;
}

}  // namespace

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string_view volumeName(std::string_view path) {
  return path.substr(0, volumeLength(path));
}

bool isAbs(std::string_view path) {
  const std::size_t v = volumeLength(path);
  if (v == 0) return false;
  if (isSeparator(path[0]) && isSeparator(path[1])) return true;
  return path.size() > v && isSeparator(path[v]);
}

std::string fromSlash(std::string_view path) {
  std::string out(path);
  for (auto& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string toSlash(std::string_view path) {
  std::string out(path);
  for (auto& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string clean(std::string_view original) {
  const std::size_t v = volumeLength(original);
  const std::string_view path = original.substr(v);
  if (path.empty()) {
    // "" is the current folder and "c:" that drive's; a share or device name stays as it is.
    if (v == 0 || (v == 2 && original[1] == ':')) return std::string(original) + ".";
    return fromSlash(original);
  }
  const bool rooted = isSeparator(path[0]);

  // out holds the cleaned rest; `floor` is how far ".." may remove.
  std::string out;
  std::size_t floor = 0;
  if (rooted) {
    out = "\\";
    floor = 1;
  }
  const std::size_t n = path.size();
  std::size_t r = rooted ? 1 : 0;
  while (r < n) {
    if (isSeparator(path[r])) {
      ++r;
    } else if (path[r] == '.' && (r + 1 == n || isSeparator(path[r + 1]))) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && (r + 2 == n || isSeparator(path[r + 2]))) {
      r += 2;
      if (out.size() > floor) {
        std::size_t w = out.size() - 1;
        while (w > floor && out[w] != '\\')
          --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += '\\';
        out += "..";
        floor = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += '\\';
      for (; r < n && !isSeparator(path[r]); ++r)
        out += path[r];
    }
  }
  if (out.empty()) out = ".";

  if (v == 0) {
    // "a:b" as the first element would read as a drive: keep it relative.
    const std::string_view first = std::string_view(out).substr(0, out.find('\\'));
    if (first.find(':') != std::string_view::npos) {
      out = ".\\" + out;
    } else if (out.size() >= 3 && out[0] == '\\' && out[1] == '?' && out[2] == '?') {
      out = "\\." + out;  // not a root local device path
    }
  }
  return fromSlash(original.substr(0, v)) + out;
}

std::string join(std::initializer_list<std::string_view> elements) {
  std::string b;
  char last = 0;
  for (std::string_view e : elements) {
    if (b.empty()) {
      // The first non-empty element goes in unchanged.
    } else if (isSeparator(last)) {
      while (!e.empty() && isSeparator(e.front()))
        e.remove_prefix(1);
      // "\" followed by "??" would make a root local device path.
      if (b.size() == 1 && e.starts_with("??") && (e.size() == 2 || isSeparator(e[2]))) b += ".\\";
    } else if (last == ':') {
      // "C:" + "x" stays relative to drive C's current folder; "C:" + "\x" is absolute.
    } else {
      b += '\\';
      last = '\\';
    }
    if (!e.empty()) {
      b += e;
      last = e.back();
    }
  }
  if (b.empty()) return "";
  return clean(b);
}

}  // namespace tv::winpath
