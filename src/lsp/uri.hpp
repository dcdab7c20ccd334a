#pragma once
// File URIs between the page and language servers. The page names files the Windows way
// (file:///C:/work/a.go, or file://wsl.localhost/<distro>/... inside a distribution); a
// server inside WSL knows only Linux paths (file:///home/user/a.go, file:///mnt/c/work/a.go).
// On a POSIX host a host path is a POSIX path and passes unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "base/env_record.hpp"
#include "platform/host.hpp"

namespace tv::lsp {

using platform::HostOs;

// The path of a file URI: a UNC path (\\host\path) when it names a host other than localhost,
// else the decoded URI path as it stands (/C:/work/a.go, /home/user/a.go). Nothing for text
// that is not a file URI.
std::optional<std::string> uriToPath(std::string_view uri);

// A path as a file URI: \\host\rest gives file://host/rest; any other path file:///path, with
// backslashes turned into slashes and the path percent-encoded.
std::string PathToURI(std::string_view path);

// The root folder as the page's URI (Windows path rules, POSIX rules for a POSIX path on a
// POSIX host); empty for an empty root.
std::string lspRootURI(std::string_view root, HostOs host = platform::kHostOs);

// A URI from the page as a server in `env` needs it; nothing when it is no file URI. A server
// on a POSIX host gets the page's URI as it is.
std::optional<std::string> ClientToServer(const Env& env, std::string_view uri,
                                          HostOs host = platform::kHostOs);
// A URI from a server in `env` as the page names it; nothing when it is no file URI. The URIs
// of a server on a POSIX host reach the page as they are.
std::optional<std::string> ServerToClient(const Env& env, std::string_view uri,
                                          HostOs host = platform::kHostOs);

}  // namespace tv::lsp
