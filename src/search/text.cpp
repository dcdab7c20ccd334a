/*
 * Loads a candidate file into a thread-local buffer and rejects it when reading fails, the size
 * cap is exceeded, or a NUL appears in its first kBinaryProbe bytes. It also turns byte offsets
 * within a line into UTF-16 columns and short excerpts for display.
 */
#include "search/text.hpp"

#include "base/text.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <cstring>

namespace tv::search {
namespace {

constexpr std::size_t kPreviewBefore = 40;
constexpr std::size_t kPreviewMax = 200;

// True for bytes of the form 10xxxxxx, which never begin a character.
bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::optional<std::string_view> readText(const std::string& path) {
  // Each searcher thread reads its files into one buffer that keeps its capacity, and the
  // file is opened once with no separate status call: per-file system calls dominate a search.
  thread_local std::string buffer;
  auto small = platform::readFileUpTo(path, buffer, kMaxFileBytes);
  // A missing result means the file could not be read, and false means it was over kMaxFileBytes.
  if (!small || !*small) return std::nullopt;
  if (std::memchr(buffer.data(), 0, std::min(buffer.size(), kBinaryProbe)) != nullptr)
    return std::nullopt;
  return std::string_view(buffer);
}

std::size_t utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++units, ++i;
      continue;
    }
    std::size_t n = utf8Length(text, i);
    // A zero length marks an invalid sequence, whose first byte counts as one unit.
    if (n == 0) {
      ++units, ++i;
      continue;
    }
    // A four-byte character is a surrogate pair in UTF-16.
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

Preview makePreview(std::string_view line, std::size_t matchStart) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
    ++start;
  // A match inside the leading blanks pulls the start back to the match itself.
  if (start > matchStart) start = matchStart;
  // For a match at byte 100 in a line with no blanks, start becomes 60 and col becomes 40.
  if (matchStart > start + kPreviewBefore) {
    start = matchStart - kPreviewBefore;
    while (start < matchStart && isContinuation(static_cast<unsigned char>(line[start])))
      ++start;
  }
  std::size_t end = std::min(line.size(), start + kPreviewMax);
  // 199 'a' bytes followed by "\xC3\xA9" puts the 200-byte end on a continuation byte, so the end
  // grows to 201.
  while (end < line.size() && isContinuation(static_cast<unsigned char>(line[end])))
    ++end;
  return {std::string(line.substr(start, end - start)),
          utf16Length(line.substr(start, matchStart - start))};
}

}  // namespace tv::search
