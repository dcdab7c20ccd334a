#include "db/params.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace tv::db {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<std::string> unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%') {
      if (i + 2 >= s.size() || hexValue(s[i + 1]) < 0 || hexValue(s[i + 2]) < 0) {
        std::string_view bad = s.substr(i, 3);
        return fail("invalid URL escape " + quote(bad), Errc::invalid_argument);
      }
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.' || c == '~';
}

std::string escape(std::string_view s, bool spaceAsPlus) {
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += "0123456789ABCDEF"[c >> 4];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string queryEscape(std::string_view s) {
  return escape(s, true);
}
std::string pathEscape(std::string_view s) {
  return escape(s, false);
}

Result<Params> Params::parse(std::string_view query) {
  Params p;
  std::string firstError;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == query.npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    if (part.find(';') != part.npos) {
      if (firstError.empty()) firstError = "invalid semicolon separator in query";
      continue;
    }
    auto eq = part.find('=');
    auto key = unescape(part.substr(0, eq));
    auto value = unescape(eq == part.npos ? std::string_view() : part.substr(eq + 1));
    if (!key || !value) {
      if (firstError.empty()) firstError = (!key ? key.error() : value.error()).text;
      continue;
    }
    p.pairs_.emplace_back(std::move(*key), std::move(*value));
  }
  if (!firstError.empty()) return fail(firstError, Errc::invalid_argument);
  return p;
}

bool Params::has(std::string_view key) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [&](const auto& kv) { return kv.first == key; });
}

std::string Params::get(std::string_view key) const {
  for (const auto& [k, v] : pairs_)
    if (k == key) return v;
  return {};
}

std::vector<std::string> Params::all(std::string_view key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : pairs_)
    if (k == key) out.push_back(v);
  return out;
}

void Params::set(std::string key, std::string value) {
  std::erase_if(pairs_, [&](const auto& kv) { return kv.first == key; });
  pairs_.emplace_back(std::move(key), std::move(value));
}

void Params::add(std::string key, std::string value) {
  pairs_.emplace_back(std::move(key), std::move(value));
}

std::string Params::encode() const {
  auto sorted = pairs_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [k, v] : sorted) {
    if (!out.empty()) out += '&';
    out += queryEscape(k);
    out += '=';
    out += queryEscape(v);
  }
  return out;
}

}  // namespace tv::db
