/*
 * Finds an embedded page file by its request path and picks the Content-Type header for a path
 * from its extension.
 */
#include "bridge/assets.hpp"

#include <algorithm>

namespace tv::bridge {

std::optional<Asset> findAsset(std::span<const Asset> assets, std::string_view path) {
  if (path == "/") path = "/index.html";
  // A linear scan where the first asset with an equal path wins; the Asset returned holds views
  // into the embedded data rather than copies of it.
  const auto it =
      std::find_if(assets.begin(), assets.end(), [&](const Asset& a) { return a.path == path; });
  if (it == assets.end()) return std::nullopt;
  return *it;
}

std::string_view contentType(std::string_view path) {
  struct Kind {
    std::string_view ext, type;
  };
  static constexpr Kind kKinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
  };
  // The first suffix that matches decides. A path with no listed extension, including one with no
  // extension at all, is served as application/octet-stream.
  for (const auto& k : kKinds)
    if (path.ends_with(k.ext)) return k.type;
  return "application/octet-stream";
}

}  // namespace tv::bridge
