#pragma once
// The backslash escapes that quoted texts of every kind share (JSON strings, quoted values in
// error texts); each kind adds its own for the other control characters.
#include <string_view>

namespace tv {

// "\\\"", "\\\\", "\\n", "\\r" or "\\t" for those characters; empty for any other.
constexpr std::string_view shortEscape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return {};
  }
}

}  // namespace tv
