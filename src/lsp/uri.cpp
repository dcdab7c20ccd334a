/*
 * Converts file URIs between the page's Windows-style names and the Linux paths of a WSL server.
 * Each translation first decodes the URI to a path with uriToPath. It then rewrites drive letters,
 * slashes or the distribution prefix, and builds a new percent-encoded URI with PathToURI or
 * fileUri. On a POSIX host, a server outside WSL gets and returns URIs unchanged, but only after
 * uriToPath has accepted them, so a non-file URI still gives nothing.
 */
#include "lsp/uri.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/ascii.hpp"
#include "base/url.hpp"
#include "env/winpath.hpp"
#include "env/wslpath.hpp"

namespace tv::lsp {
namespace {

// The sub-delimiters and separators a path may hold unencoded.
std::string encodePath(std::string_view path) {
  // Everything else is encoded: "a b?.go" becomes "a%20b%3F.go".
  return percentEncode(path, "$&+,/:;=@");
}

// A slash, a drive letter and a colon: /C:/work.
bool slashDrive(std::string_view p) {
  // The cast keeps isalpha defined for the bytes above 127 that UTF-8 paths contain.
  return p.size() >= 3 && p[0] == '/' && std::isalpha(static_cast<unsigned char>(p[1])) &&
         p[2] == ':';
}

std::string replaceAll(std::string s, char from, char to) {
  std::replace(s.begin(), s.end(), from, to);
  return s;
}

std::string fileUri(std::string_view host, std::string_view path) {
  return "file://" + std::string(host) + encodePath(path);
}

// Page and host server name files alike on a POSIX host: the Windows rules (drive letters,
// backslashes) would only damage a URI such as file:///c%3A/x, which is a POSIX path there.
bool passesUnchanged(const Env& env, HostOs host) {
  return !env.isWSL() && host == HostOs::posix;
}

}  // namespace

std::optional<std::string> uriToPath(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  if (!equalFold(uri.substr(0, colon), "file")) return std::nullopt;
  std::string_view rest = uri.substr(colon + 1);
  // The query and fragment are cut before decoding, so an encoded %3F remains part of the path
  // while a literal ? ends it.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string host;
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    auto decodedHost = percentDecode(rest.substr(0, slash));
    if (!decodedHost) return std::nullopt;
    host = *decodedHost;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  } else if (!rest.starts_with("/")) {
    return std::nullopt;  // an opaque URI such as file:name names no path
  }
  auto path = percentDecode(rest);
  if (!path) return std::nullopt;
  if (!host.empty() && host != "localhost") return "\\\\" + host + replaceAll(*path, '/', '\\');
  return *path;
}

std::string PathToURI(std::string_view path) {
  if (path.starts_with("\\\\")) {
    const std::string_view after = path.substr(2);
    const auto cut = after.find('\\');
    const std::string_view host = after.substr(0, cut);
    const std::string rest = cut == std::string_view::npos
                                 ? ""
                                 : replaceAll(std::string(after.substr(cut + 1)), '\\', '/');
    return fileUri(host, "/" + rest);
  }
  std::string p = replaceAll(std::string(path), '\\', '/');
  if (!p.starts_with("/")) p.insert(p.begin(), '/');
  return fileUri("", p);
}

std::string lspRootURI(std::string_view root, HostOs host) {
  if (root.empty()) return {};
  // "/home/u/./app/" normalises to "/home/u/app/", and the loop drops the trailing slash, but
  // never the slash of "/" itself.
  if (host == HostOs::posix && root.starts_with("/")) {
    // The generic form: a Windows build normalises with backslashes otherwise.
    std::string clean = std::filesystem::path(root).lexically_normal().generic_string();
    while (clean.size() > 1 && clean.ends_with("/"))
      clean.pop_back();
    return PathToURI(clean);
  }
  return PathToURI(winpath::clean(root));
}

std::optional<std::string> ClientToServer(const Env& env, std::string_view uri, HostOs host) {
  std::optional<std::string> path = uriToPath(uri);
  if (!path) return std::nullopt;
  // This check comes after uriToPath, so non-file URIs are refused even when everything else
  // passes unchanged.
  if (passesUnchanged(env, host)) return std::string(uri);
  // /C:/work/a.go becomes C:\work\a.go, the form both branches below expect for a drive path.
  if (slashDrive(*path)) *path = replaceAll(path->substr(1), '/', '\\');
  if (env.isWSL()) return fileUri("", env::ToEnvPath(env, *path));
  return fileUri("", "/" + replaceAll(*path, '\\', '/'));
}

std::optional<std::string> ServerToClient(const Env& env, std::string_view uri, HostOs host) {
  const std::optional<std::string> path = uriToPath(uri);
  if (!path) return std::nullopt;
  if (passesUnchanged(env, host)) return std::string(uri);
  if (env.isWSL() && !slashDrive(*path)) return PathToURI(env::UNCPath(env.distro, *path));
  std::string_view bare = *path;
  if (bare.starts_with("/")) bare.remove_prefix(1);
  const std::string windows = replaceAll(std::string(bare), '/', '\\');
  if (slashDrive("/" + windows)) return PathToURI(windows);
  // A UNC path from uriToPath, or a Linux path from a server that is not in WSL, is written back
  // as it was decoded.
  return PathToURI(*path);
}

}  // namespace tv::lsp
