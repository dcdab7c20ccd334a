#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there does not start one.
std::size_t utf8Length(std::string_view s, std::size_t i);

// A value in double quotes with backslash escapes, as error texts show offending values
// (control characters escaped, valid UTF-8 kept as it is, invalid bytes as \xNN).
std::string quote(std::string_view s);

}  // namespace tv
