#pragma once
// The answer to /localfile?path=<percent-encoded absolute path>: image files for the page's
// previews. Only files with an image extension, named by an absolute local path, are served;
// everything else is "404 page not found".
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.hpp"

namespace tv::fsops {

struct LocalFileAnswer {
  unsigned status = 404;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body = "404 page not found";
  // When set: serve this regular file's bytes (404 when it is missing or something else).
  std::string filePath;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The content type for the path's extension, or empty when it is not an image type.
std::string imageContentType(std::string_view path);

// True for a path that may be served: absolute by the host's rules; on Windows a drive path
// or a WSL share, never another machine's share.
bool servablePath(std::string_view path, platform::HostOs host = platform::kHostOs);

// Asked about the file the server opened, by its own path with links resolved: a link named
// like an image must lead to a file named like one, or any file could be read through it.
bool servableTarget(std::string_view ownPath);

// `query` is the request's raw query text.
LocalFileAnswer localFile(std::string_view query);

}  // namespace tv::fsops
