#pragma once
// Extra connection parameters in URL query form: key=value pairs joined by "&", values
// percent-encoded, keys may repeat.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace tv::db {

class Params {
 public:
  static Result<Params> parse(std::string_view query);

  bool has(std::string_view key) const;
  // The first value of the key, or "".
  std::string get(std::string_view key) const;
  std::vector<std::string> all(std::string_view key) const;
  void set(std::string key, std::string value);  // replaces every value of the key
  void add(std::string key, std::string value);
  // Keys in sorted order, each key's values in the order they were given.
  std::string encode() const;
  const std::vector<std::pair<std::string, std::string>>& pairs() const { return pairs_; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// Percent-encoding of a query component: unreserved characters stay, space becomes "+".
std::string queryEscape(std::string_view s);
// Percent-encoding of everything but the unreserved characters (user, password, path parts).
std::string pathEscape(std::string_view s);

}  // namespace tv::db
