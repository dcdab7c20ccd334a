#pragma once
// Percent-encoding and query strings of URLs (RFC 3986), as the page's requests, file URIs
// and connection strings use them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"

namespace tv {

// Letters, digits and "-._~", which no encoding touches.
bool isUnreserved(char c);

// Every byte but the unreserved characters and those in `keep` as %XX (upper-case digits).
std::string percentEncode(std::string_view s, std::string_view keep = {});
// A query component: as percentEncode, with a blank as "+".
std::string queryEncode(std::string_view s);

// "%XX" as its byte; a "%" without two hexadecimal digits after it fails.
Result<std::string> percentDecode(std::string_view s);
// A query component: as percentDecode, with "+" as a blank.
Result<std::string> queryDecode(std::string_view s);

// One "key=value" of a query string, still encoded; `value` is empty when there is no "=".
struct QueryPair {
  std::string_view key, value;
};
// The pairs of "a=1&b=2" in order, empty pieces left out.
std::vector<QueryPair> queryPairs(std::string_view query);
// The still-encoded value of the first pair named `name`.
std::optional<std::string_view> queryParam(std::string_view query, std::string_view name);

}  // namespace tv
