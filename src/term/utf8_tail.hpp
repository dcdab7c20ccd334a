#pragma once
// Terminal output arrives in reads that may end in the middle of a character; a character cut
// in two must not reach the page as two broken halves.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tv::term {

// The length of the longest prefix of `bytes` that does not end inside a well-formed but
// incomplete UTF-8 sequence. What follows it (at most 3 bytes) waits for the next read.
// Malformed sequences are not held back: they pass on as they are.
std::size_t completePrefix(std::string_view bytes);

// The length of valid UTF-8 text in UTF-16 units, which is how the page counts the text it shows.
std::int64_t utf16Units(std::string_view text);

}  // namespace tv::term
