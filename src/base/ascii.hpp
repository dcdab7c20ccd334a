#pragma once
// ASCII-only character work for protocol text, headers, names and extensions, where the
// locale must not change the answer (a Turkish locale folds "I" to a dotless i).
#include <string>
#include <string_view>

namespace tv {

// The blanks of C's isspace in the "C" locale.
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

// The text without leading and trailing characters from `chars`.
std::string_view trim(std::string_view s, std::string_view chars = kAsciiSpace);

constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char toUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string lowerAscii(std::string_view s);
std::string upperAscii(std::string_view s);

// Equal, or starting with, when ASCII letters are compared without case.
bool equalFold(std::string_view a, std::string_view b);
bool startsWithFold(std::string_view s, std::string_view prefix);

// The value of one hexadecimal digit of either case, or -1.
int hexValue(char c);
// The bytes as two hexadecimal digits each.
std::string hexEncode(std::string_view bytes, bool upper = false);

}  // namespace tv
