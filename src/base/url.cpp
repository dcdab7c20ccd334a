/*
 * encode and decode do all the work. encode copies unreserved and kept bytes and writes every
 * other byte as %XX; decode reverses this and fails on a bad escape. The public wrappers only
 * choose whether blank and "+" swap. queryPairs and queryParam return views into the caller's
 * text, which must outlive them.
 */
#include "base/url.hpp"

#include "base/ascii.hpp"
#include "base/text.hpp"

namespace tv {
namespace {

// keep is checked before spaceAsPlus, so a blank listed in keep stays a blank.
std::string encode(std::string_view s, std::string_view keep, bool spaceAsPlus) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
      out += c;
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += hexEncode(std::string_view(&c, 1), true);
    }
  }
  return out;
}

Result<std::string> decode(std::string_view s, bool plusAsSpace) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+' && plusAsSpace) {
      out += ' ';
    } else if (s[i] != '%') {
      out += s[i];
    } else {
      // A "%" near the end gets -1 for its missing digits, so "100%" and "%4" fail. The error
      // quotes at most three bytes starting at the "%".
      const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
      const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
      if (hi < 0 || lo < 0)
        return fail("invalid URL escape " + quote(s.substr(i, 3)), Errc::invalid_argument);
      // Two digits make one byte: "%2F" gives 2*16+15 = 47.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return out;
}

}  // namespace

bool isUnreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view s, std::string_view keep) {
  return encode(s, keep, false);
}

std::string queryEncode(std::string_view s) {
  return encode(s, {}, true);
}

Result<std::string> percentDecode(std::string_view s) {
  return decode(s, false);
}

Result<std::string> queryDecode(std::string_view s) {
  return decode(s, true);
}

std::vector<QueryPair> queryPairs(std::string_view query) {
  std::vector<QueryPair> out;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Empty pieces, from "&&" or a trailing "&", are skipped. Only the first "=" splits a piece,
    // so "a=b=c" gives key "a" and value "b=c".
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    out.push_back({piece.substr(0, eq),
                   eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1)});
  }
  return out;
}

std::optional<std::string_view> queryParam(std::string_view query, std::string_view name) {
  for (const auto& p : queryPairs(query))
    if (p.key == name) return p.value;
  return std::nullopt;
}

}  // namespace tv
