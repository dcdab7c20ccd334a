/*
 * Implements the locale-independent helpers: trimming by a character set, ASCII case mapping and
 * folded comparison, and hexadecimal digit conversion; bytes outside ASCII pass through unchanged.
 */
#include "base/ascii.hpp"

#include <algorithm>

namespace tv {

std::string_view trim(std::string_view s, std::string_view chars) {
  const auto first = s.find_first_not_of(chars);
  // Empty input, or input made only of characters from the set, gives an empty view.
  if (first == std::string_view::npos) return {};
  // Example: " ab " gives first 1 and last 2, so length 2 - 1 + 1 = 2.
  return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), toLowerAscii);
  return out;
}

std::string upperAscii(std::string_view s) {
  std::string out(s);
  std::ranges::transform(out, out.begin(), toUpperAscii);
  return out;
}

bool equalFold(std::string_view a, std::string_view b) {
  // Equal lengths turn the prefix test into a full comparison.
  return a.size() == b.size() && startsWithFold(a, b);
}

bool startsWithFold(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::ranges::equal(s.substr(0, prefix.size()), prefix,
                            [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hexEncode(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    // High nibble first: byte 0xAB gives 'a' then 'b'.
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace tv
