#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tv {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there does not start one.
std::size_t utf8Length(std::string_view s, std::size_t i);

// Whether every byte of the text belongs to a well-formed UTF-8 sequence.
bool isValidUtf8(std::string_view s);

// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD, for text from programs that reaches the page (a WebSocket text frame must be UTF-8).
std::string validUtf8(std::string_view s);

// A value in double quotes with backslash escapes, as error texts show offending values
// (control characters escaped, valid UTF-8 kept as it is, invalid bytes as \xNN).
std::string quote(std::string_view s);

}  // namespace tv
