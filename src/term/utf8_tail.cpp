#include "term/utf8_tail.hpp"

#include <cstring>

namespace tv::term {
namespace {

// The sequence length a lead byte announces; 1 for anything that cannot lead.
std::size_t announced(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

bool continuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}

// Whether `second` may follow `lead`: some leads narrow the range to exclude overlong forms,
// surrogates and values past U+10FFFF.
bool secondAllowed(unsigned char lead, unsigned char second) {
  switch (lead) {
    case 0xE0:
      return second >= 0xA0 && second <= 0xBF;
    case 0xED:
      return second >= 0x80 && second <= 0x9F;
    case 0xF0:
      return second >= 0x90 && second <= 0xBF;
    case 0xF4:
      return second >= 0x80 && second <= 0x8F;
    default:
      return continuation(second);
  }
}

}  // namespace

std::size_t completePrefix(std::string_view bytes) {
  const std::size_t size = bytes.size();
  if (size == 0 || static_cast<unsigned char>(bytes.back()) < 0x80) return size;
  // Walk back over continuation bytes to the lead byte, looking at no more than 4 bytes.
  std::size_t k = 0;  // bytes from the lead to the end, the lead included
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    if (!continuation(static_cast<unsigned char>(bytes[size - back]))) {
      k = back;
      break;
    }
  }
  if (k == 0) return size;
  const auto* lead = reinterpret_cast<const unsigned char*>(bytes.data() + size - k);
  if (k >= announced(lead[0])) return size;
  if (k == 1) return size - 1;
  if (!secondAllowed(lead[0], lead[1])) return size;
  if (k == 3 && !continuation(lead[2])) return size;
  return size - k;
}

std::int64_t utf16Units(std::string_view text) {
  std::int64_t units = 0;
  const auto count = [&units](unsigned char c) {
    if ((c & 0xC0) != 0x80) ++units;
    if (c >= 0xF0) ++units;  // a character outside the BMP is a surrogate pair
  };
  // Every byte of a flood passes here: eight at a time while they are ASCII, as most are.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & 0x8080808080808080ULL) == 0) {
      units += 8;
      continue;
    }
    for (std::size_t j = i; j < i + 8; ++j)
      count(static_cast<unsigned char>(text[j]));
  }
  for (; i < text.size(); ++i)
    count(static_cast<unsigned char>(text[i]));
  return units;
}

}  // namespace tv::term
