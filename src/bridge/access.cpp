/*
 * Makes the session token and its cookie and decides requests by exact string tests on header
 * values. authorised checks every session cookie and the Bearer header and ORs the results, so the
 * work done does not depend on which candidate matched.
 */
#include "bridge/access.hpp"

#include "base/ascii.hpp"
#include "platform/random.hpp"

namespace tv::bridge {

Result<std::string> newToken() {
  // 32 random bytes hex-encode to 64 characters. If the random source fails, TV_TRY passes its
  // error up.
  auto bytes = TV_TRY(platform::randomBytes(32));
  return hexEncode(bytes);
}

bool constantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Byte differences are ORed together and tested only after the loop, so no early exit reveals
  // where the texts differ. Only a length mismatch returns early.
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool hostAllowed(std::string_view host, std::uint16_t port) {
  const std::string p = ":" + std::to_string(port);
  // The match is exact and case-sensitive, so a missing or different port, an IPv6 literal or a
  // different case is refused.
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

namespace {

// The optional white space of HTTP headers.
constexpr std::string_view kBlanks = " \t";

}  // namespace

bool authorised(std::string_view cookieHeader, std::string_view authorizationHeader,
                std::string_view token) {
  bool ok = false;
  // Every candidate is compared, so timing does not reveal which one matched.
  std::string_view rest = cookieHeader;
  while (!rest.empty()) {
    const auto semi = rest.find(';');
    std::string_view pair = trim(rest.substr(0, semi), kBlanks);
    rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos || trim(pair.substr(0, eq), kBlanks) != kCookieName) continue;
    // The call comes before "|| ok", so it runs even after an earlier match. A same-named cookie
    // with a wrong value does not undo a match.
    ok = constantTimeEqual(trim(pair.substr(eq + 1), kBlanks), token) || ok;
  }
  constexpr std::string_view kBearer = "Bearer ";
  if (authorizationHeader.starts_with(kBearer))
    ok = constantTimeEqual(trim(authorizationHeader.substr(kBearer.size()), kBlanks), token) || ok;
  return ok;
}

bool originAllowed(std::optional<std::string_view> origin, std::string_view host) {
  if (!origin) return true;
  return *origin == "http://" + std::string(host);
}

bool fetchSiteAllowed(std::optional<std::string_view> site) {
  return !site || *site == "same-origin" || *site == "none";
}

std::string sessionCookie(std::string_view token) {
  return std::string(kCookieName) + "=" + std::string(token) +
         "; HttpOnly; SameSite=Strict; Path=/";
}

}  // namespace tv::bridge
