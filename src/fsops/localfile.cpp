/*
 * Decides whether /localfile may serve a file and builds the answer. localFile takes the query's
 * path member, percent-decodes it, and requires both an image extension from kImageTypes and a
 * servable absolute path. An accepted answer only names the file; the server does the reading, and
 * servableTarget is there for the server to check the opened file's resolved path.
 */
#include "fsops/localfile.hpp"

#include <array>
#include <optional>

#include "base/ascii.hpp"
#include "base/url.hpp"
#include "env/winpath.hpp"
#include "env/wslpath.hpp"

namespace tv::fsops {
namespace {

struct ImageType {
  std::string_view ext;
  std::string_view type;
};
// Extensions include their dot and are lower case; imageContentType lowers the path's suffix
// before comparing.
constexpr std::array<ImageType, 9> kImageTypes = {{{".png", "image/png"},
                                                   {".jpg", "image/jpeg"},
                                                   {".jpeg", "image/jpeg"},
                                                   {".gif", "image/gif"},
                                                   {".webp", "image/webp"},
                                                   {".svg", "image/svg+xml"},
                                                   {".bmp", "image/bmp"},
                                                   {".ico", "image/x-icon"},
                                                   {".avif", "image/avif"}}};

std::optional<std::string> pathParam(std::string_view query) {
  // A missing member, or one that fails to decode such as "%zz", means there is no path.
  const auto raw = queryParam(query, "path");
  if (!raw) return std::nullopt;
  auto path = queryDecode(*raw);
  if (!path) return std::nullopt;
  return *path;
}

}  // namespace

std::string imageContentType(std::string_view path) {
  // Scans backwards. The first dot found ends the search with its suffix, while reaching a
  // separator first means the last element has no extension, so "/dir.png/file" has none.
  for (std::size_t i = path.size(); i-- > 0;) {
    char c = path[i];
    if (c == '/' || c == '\\') return {};
    if (c != '.') continue;
    // "Logo.PNG" gives ".png" here, which matches image/png.
    const std::string ext = lowerAscii(path.substr(i));
    for (const auto& t : kImageTypes)
      if (t.ext == ext) return std::string(t.type);
    return {};
  }
  return {};
}

bool servablePath(std::string_view path, platform::HostOs host) {
  // On POSIX only a leading slash makes a path absolute, so a Windows drive path is refused.
  if (host == platform::HostOs::posix) return path.starts_with('/');
  if (!winpath::isAbs(path)) return false;
  std::string_view volume = winpath::volumeName(path);
  // Drive-relative "C:a.png" has already failed isAbs, so only a rooted drive path reaches this
  // check.
  if (volume.size() == 2 && volume[1] == ':') return true;
  // A share: only a WSL distribution's, so a document cannot make us reach another machine.
  return env::ParseUNC(path).has_value();
}

bool servableTarget(std::string_view ownPath) {
  return !imageContentType(ownPath).empty();
}

LocalFileAnswer localFile(std::string_view query) {
  LocalFileAnswer a;
  auto path = pathParam(query);
  // An embedded NUL, as produced by "%00", is refused outright.
  if (!path || path->empty() || path->find('\0') != std::string::npos) return a;
  std::string type = imageContentType(*path);
  if (type.empty() || !servablePath(*path)) return a;
  // Whether it is a regular file is checked by the server on the file it opens: a check of the
  // name here could be outdated by then.
  a.status = 200;
  a.contentType = type;
  // The body is left empty because the file's bytes are sent instead.
  a.body.clear();
  a.filePath = *path;
  // default-src 'none' blocks every load except inline styles, and sandbox disables scripts; this
  // matters for SVG files.
  a.headers = {
      {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; sandbox"},
      {"Cache-Control", "no-cache"}};
  return a;
}

}  // namespace tv::fsops
