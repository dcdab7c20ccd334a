#pragma once
// Who may talk to the loopback server. Everything here is a pure function of the request's
// header values so that each rule can be tested on its own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace tv::bridge {

inline constexpr std::string_view kCookieName = "talvoro_session";

// A new session token: 32 bytes from the system's cryptographic source, hex-encoded.
Result<std::string> newToken();

// Compares in time that depends only on the lengths, never on where the texts differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

// The Host header must name this server on the loopback interface, exactly.
bool hostAllowed(std::string_view host, std::uint16_t port);

// The token carried by the session cookie or an "Authorization: Bearer" header, if it matches.
bool authorised(std::string_view cookieHeader, std::string_view authorizationHeader,
                std::string_view token);

// A browser's WebSocket upgrade must come from the page's own origin; non-browser clients
// send no Origin and are judged by the token alone.
bool originAllowed(std::optional<std::string_view> origin, std::string_view host);

// A browser's fetch tells where it was made from (Sec-Fetch-Site); only the page itself, or the
// user typing the address, may read a stream. Clients that send nothing are judged by the token.
bool fetchSiteAllowed(std::optional<std::string_view> site);

std::string sessionCookie(std::string_view token);

}  // namespace tv::bridge
