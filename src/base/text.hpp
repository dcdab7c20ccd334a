#pragma once
#include <string>
#include <string_view>

namespace tv {

// A value in double quotes with backslash escapes, as error texts show offending values
// (control characters escaped, valid UTF-8 kept as it is, invalid bytes as \xNN).
std::string quote(std::string_view s);

}  // namespace tv
