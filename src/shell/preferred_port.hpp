#pragma once
// The loopback port a desktop window asks for first. The web engine keeps the page's files per
// origin, so the same address at every start lets it reuse what it compiled and stored; when
// the port is taken (another window, another user, anything else) any free port serves.
#include <cstdint>
#include <string_view>

namespace tv::shell {

std::uint16_t preferredPort(std::string_view user);

}  // namespace tv::shell
