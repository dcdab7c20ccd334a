/*
 * Parses, edits and re-encodes extra connection parameters kept as an ordered list of key/value
 * pairs, using the base/url helpers to split, decode and encode. parse decodes every pair and
 * rejects the whole string if any pair fails. Lookups scan the list in order, and encode sorts by
 * key with a stable sort, so a repeated key keeps its values in the order given.
 */
#include "db/params.hpp"

#include <algorithm>

#include "base/url.hpp"

namespace tv::db {
namespace {}  // namespace

std::string queryEscape(std::string_view s) {
  return queryEncode(s);
}
std::string pathEscape(std::string_view s) {
  return percentEncode(s);
}

Result<Params> Params::parse(std::string_view query) {
  Params p;
  std::string firstError;
  for (const auto& part : queryPairs(query)) {
    // A pair containing ';' is refused; scanning continues, but only the first error found is
    // reported.
    if (part.key.find(';') != part.key.npos || part.value.find(';') != part.value.npos) {
      if (firstError.empty()) firstError = "invalid semicolon separator in query";
      continue;
    }
    auto key = queryDecode(part.key);
    auto value = queryDecode(part.value);
    if (!key || !value) {
      // When both the key and the value fail to decode, the key's error is the one kept.
      if (firstError.empty()) firstError = (!key ? key.error() : value.error()).text;
      continue;
    }
    p.pairs_.emplace_back(std::move(*key), std::move(*value));
  }
  // Any error discards every pair already parsed.
  if (!firstError.empty()) return fail(firstError, Errc::invalid_argument);
  return p;
}

bool Params::has(std::string_view key) const {
  return std::any_of(pairs_.begin(), pairs_.end(), [&](const auto& kv) { return kv.first == key; });
}

std::string Params::get(std::string_view key) const {
  // The scan returns the first match, so with a repeated key only its earliest value is seen.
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
  // Every existing pair of the key is removed before the new one is appended, so the key is left
  // with exactly one value.
  std::erase_if(pairs_, [&](const auto& kv) { return kv.first == key; });
  pairs_.emplace_back(std::move(key), std::move(value));
}

void Params::add(std::string key, std::string value) {
  pairs_.emplace_back(std::move(key), std::move(value));
}

std::string Params::encode() const {
  auto sorted = pairs_;
  // Only keys are compared, so pairs b=1, a=2, a=1 encode as "a=2&a=1&b=1".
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
