/*
 * Turns database values into bounded display text. Text longer than kCellCap is cut at a UTF-8
 * boundary and followed by the whole text's character count. Bytes show as text when they are
 * valid UTF-8 and as hexadecimal otherwise; because hex output also passes through cellText, it is
 * capped too. Floats use the shortest round-trip digits and switch to exponent form only at the
 * extremes. Times are written, and parsed, in an ISO-like "date time fraction offset" form.
 */
#include "db/cell.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/ascii.hpp"

namespace tv::db {
namespace {

// Counts every byte that is not a continuation byte (10xxxxxx), which equals the code point count
// for valid UTF-8.
std::size_t countChars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Reads exactly count decimal digits starting at at. Returns false if the text is too short or
// holds a non-digit, and leaves out unchanged in that case.
bool digits(std::string_view s, std::size_t at, std::size_t count, int& out) {
  if (at + count > s.size()) return false;
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

}  // namespace

bool validUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    // Rejects overlong forms (C0 80 would decode to 0 in two bytes), values above U+10FFFF, and
    // UTF-16 surrogate halves.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string cellText(std::string text) {
  if (text.size() <= kCellCap) return text;
  const std::size_t total = countChars(text);
  std::size_t cut = kCellCap;
  // Steps back from byte kCellCap until it reaches a lead byte. With 65535 'a' followed by 'ñ',
  // byte 65536 is the second byte of ñ, so the cut lands at 65535 and the count is 65538.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  text.resize(cut);
  text += "… (" + std::to_string(total) + " caracteres)";
  return text;
}

std::string cellBytes(std::string_view bytes) {
  if (validUtf8(bytes)) return cellText(std::string(bytes));
  // Short hex takes two characters per byte plus "0x", so it can exceed the cap: 32768 bytes give
  // 65538 characters, which cellText then cuts.
  constexpr std::size_t kShortHex = 32768;
  std::string out = "0x";
  if (bytes.size() <= kShortHex) {
    return cellText(out + hexEncode(bytes, true));
  }
  // Longer values show only their first 256 bytes; the tests expect lowercase digits here and
  // uppercase from the short form above.
  return out + hexEncode(bytes.substr(0, 256)) + "… (" + std::to_string(bytes.size()) + " bytes)";
}

std::string cellUuid(const unsigned char (&b)[16]) {
  const std::string_view bytes(reinterpret_cast<const char*>(b), 16);
  return hexEncode(bytes.substr(0, 4)) + '-' + hexEncode(bytes.substr(4, 2)) + '-' +
         hexEncode(bytes.substr(6, 2)) + '-' + hexEncode(bytes.substr(8, 2)) + '-' +
         hexEncode(bytes.substr(10));
}

// The number must use up the whole text, so a leading space, trailing letters or a "0x" prefix
// yield nothing.
std::optional<std::string> formatFloatText(int bits, std::string_view text) {
  double d = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return formatFloat(bits, d);
}

std::string formatFloat(int bits, double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  const double mag = std::fabs(value);
  // Exponent form is used only for nonzero magnitudes below 1e-6 or at least 1e21; 1e20 therefore
  // prints all 21 digits.
  const auto form = (value != 0 && (mag < 1e-6 || mag >= 1e21)) ? std::chars_format::scientific
                                                                : std::chars_format::fixed;
  char buf[512];
  // Without a precision argument, to_chars writes the shortest digits that round-trip at the
  // chosen width. So 0.1 as a float prints "0.1", while the same float widened to double prints
  // 0.10000000149011612.
  std::to_chars_result r =
      bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), form)
                 : std::to_chars(buf, buf + sizeof buf, value, form);
  return std::string(buf, r.ptr);
}

std::string formatTime(const TimeValue& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
  std::string out = buf;
  // A missing offset and a zero offset both count as UTC, and only then is midnight shown as a
  // bare date.
  const bool utc = !t.offsetSeconds || *t.offsetSeconds == 0;
  if (utc && t.hour == 0 && t.minute == 0 && t.second == 0 && t.nanos == 0) return out;
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour, t.minute, t.second);
  out += buf;
  if (t.nanos) {
    // The fraction is printed with nine digits and its trailing zeros dropped, so 500000000
    // nanoseconds becomes ".5".
    std::snprintf(buf, sizeof buf, ".%09d", t.nanos);
    std::string frac = buf;
    while (frac.back() == '0')
      frac.pop_back();
    out += frac;
  }
  if (!utc) {
    int off = *t.offsetSeconds;
    char sign = off < 0 ? '-' : '+';
    off = std::abs(off);
    // The sign is split off first, so -12600 seconds prints " -03:30"; seconds left over in the
    // offset are not shown.
    std::snprintf(buf, sizeof buf, " %c%02d:%02d", sign, off / 3600, off / 60 % 60);
    out += buf;
  }
  return out;
}

std::optional<TimeValue> parseIsoTime(std::string_view s) {
  TimeValue t;
  if (!digits(s, 0, 4, t.year) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, t.month) ||
      s[7] != '-' || !digits(s, 8, 2, t.day))
    return std::nullopt;
  std::size_t i = 10;
  if (i == s.size()) return t;
  // A date may be followed only by a space or 'T' and a full HH:MM:SS time.
  if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
  if (!digits(s, i + 1, 2, t.hour) || s.size() < i + 9 || s[i + 3] != ':' ||
      !digits(s, i + 4, 2, t.minute) || s[i + 6] != ':' || !digits(s, i + 7, 2, t.second))
    return std::nullopt;
  i += 9;
  if (i < s.size() && s[i] == '.') {
    // Fraction digits count down from tenths of a second; after nine digits scale reaches 0, so
    // extra digits add nothing.
    int scale = 100000000;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      t.nanos += (s[i] - '0') * scale;
      scale /= 10;
    }
  }
  if (i == s.size()) return t;
  // 'Z' must be the last character, and it records an explicit zero offset.
  if (s[i] == 'Z' && i + 1 == s.size()) {
    t.offsetSeconds = 0;
    return t;
  }
  if (s[i] != '+' && s[i] != '-') return std::nullopt;
  const int sign = s[i] == '-' ? -1 : 1;
  // The offset is +HH, optionally followed by :MM and :SS; "+02" gives 7200 seconds and "-03:30"
  // gives -12600.
  int h = 0, m = 0, sec = 0;
  if (!digits(s, i + 1, 2, h)) return std::nullopt;
  i += 3;
  if (i < s.size()) {
    if (s[i] != ':' || !digits(s, i + 1, 2, m)) return std::nullopt;
    i += 3;
  }
  if (i < s.size()) {
    if (s[i] != ':' || !digits(s, i + 1, 2, sec)) return std::nullopt;
    i += 3;
  }
  if (i != s.size()) return std::nullopt;
  t.offsetSeconds = sign * (h * 3600 + m * 60 + sec);
  return t;
}

}  // namespace tv::db
