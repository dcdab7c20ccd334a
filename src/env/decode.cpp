/*
 * Turns raw tool output into UTF-8 text. A count of zero bytes decides whether the bytes are read
 * as UTF-16 little-endian or kept as they are, and carriage returns are then erased. The UTF-16
 * path reads two-byte code units, joins surrogate pairs into code points and writes each code
 * point with a small UTF-8 encoder.
 */
#include "env/decode.hpp"

#include <algorithm>
#include <cstdint>

namespace tv::env {
namespace {

// Picks 1 to 4 bytes by the code point's range. For example, U+00F1 becomes 0xC0|3 = 0xC3, then
// 0x80|0x31 = 0xB1.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string fromUtf16le(std::string_view b) {
  if (b.starts_with("\xFF\xFE")) b.remove_prefix(2);
  // Integer division drops an odd last byte.
  const std::size_t units = b.size() / 2;
  auto unit = [&](std::size_t i) -> std::uint32_t {
    return static_cast<unsigned char>(b[2 * i]) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[2 * i + 1])) << 8);
  };
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t u = unit(i);
    // A high surrogate pairs only if a unit follows and that unit is a low surrogate. For example,
    // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = unit(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A surrogate left unpaired, high or low, becomes U+FFFD.
    appendUtf8(out, u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
  }
  return out;
}

}  // namespace

std::string decodeText(std::string_view bytes) {
  const auto zeros = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
  // The threshold is bytes.size()/4. For "A\0" it is 2/4 = 0 and one zero exceeds it, so the input
  // is read as UTF-16. A single byte never qualifies because of the size check.
  std::string text =
      bytes.size() >= 2 && zeros > bytes.size() / 4 ? fromUtf16le(bytes) : std::string(bytes);
  std::erase(text, '\r');
  return text;
}

}  // namespace tv::env
