#include "fsops/localfile.hpp"

#include <array>
#include <cctype>
#include <optional>

#ifdef _WIN32
#include "env/winpath.hpp"
#include "env/wslpath.hpp"
#endif

namespace tv::fsops {
namespace {

struct ImageType {
  std::string_view ext;
  std::string_view type;
};
constexpr std::array<ImageType, 9> kImageTypes = {{{".png", "image/png"},
                                                   {".jpg", "image/jpeg"},
                                                   {".jpeg", "image/jpeg"},
                                                   {".gif", "image/gif"},
                                                   {".webp", "image/webp"},
                                                   {".svg", "image/svg+xml"},
                                                   {".bmp", "image/bmp"},
                                                   {".ico", "image/x-icon"},
                                                   {".avif", "image/avif"}}};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Query-string decoding: "+" is a blank, "%XX" a byte; a malformed escape fails.
std::optional<std::string> decodeComponent(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::optional<std::string> pathParam(std::string_view query) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    auto eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == "path")
      return decodeComponent(pair.substr(eq + 1));
  }
  return std::nullopt;
}

}  // namespace

std::string imageContentType(std::string_view path) {
  for (std::size_t i = path.size(); i-- > 0;) {
    char c = path[i];
    if (c == '/' || c == '\\') return {};
    if (c != '.') continue;
    std::string ext(path.substr(i));
    for (char& e : ext)
      e = static_cast<char>(std::tolower(static_cast<unsigned char>(e)));
    for (const auto& t : kImageTypes)
      if (t.ext == ext) return std::string(t.type);
    return {};
  }
  return {};
}

bool servablePath(std::string_view path) {
#ifdef _WIN32
  if (!winpath::isAbs(path)) return false;
  std::string_view volume = winpath::volumeName(path);
  if (volume.size() == 2 && volume[1] == ':') return true;
  // A share: only a WSL distribution's, so a document cannot make us reach another machine.
  return env::ParseUNC(path).has_value();
#else
  return path.starts_with('/');
#endif
}

bool servableTarget(std::string_view ownPath) {
  return !imageContentType(ownPath).empty();
}

LocalFileAnswer localFile(std::string_view query) {
  LocalFileAnswer a;
  auto path = pathParam(query);
  if (!path || path->empty() || path->find('\0') != std::string::npos) return a;
  std::string type = imageContentType(*path);
  if (type.empty() || !servablePath(*path)) return a;
  // Whether it is a regular file is checked by the server on the file it opens: a check of the
  // name here could be outdated by then.
  a.status = 200;
  a.contentType = type;
  a.body.clear();
  a.filePath = *path;
  a.headers = {
      {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; sandbox"},
      {"Cache-Control", "no-cache"}};
  return a;
}

}  // namespace tv::fsops
