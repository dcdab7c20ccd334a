#pragma once
// Reading a candidate file and counting positions the way the editor counts them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tv::search {

inline constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;  // larger files are skipped
inline constexpr std::size_t kBinaryProbe = 8000;              // a NUL in here marks binary

// The whole file, when it is at most 4 MiB, readable, and has no NUL in its first 8,000 bytes.
// The text lives in a buffer of the calling thread, valid until its next readText: a search
// reads thousands of files, and copying each one out would cost as much as reading it.
std::optional<std::string_view> readText(const std::string& path);

// UTF-16 code units of UTF-8 text: 2 for a character above U+FFFF, 1 for any other character
// and for every byte that is not part of a valid sequence.
std::size_t utf16Length(std::string_view text);

struct Preview {
  std::string text;
  std::size_t col = 0;  // the match's start inside `text`, in UTF-16 code units
};

// An excerpt of `line` around the match starting at byte `matchStart`: from the first
// non-blank (or 40 bytes before the match when that is further back), at most 200 bytes.
Preview makePreview(std::string_view line, std::size_t matchStart);

}  // namespace tv::search
