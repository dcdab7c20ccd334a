/*
 * Out-of-line helpers for the JSON record layer: kind names for error texts, the integer range
 * error, the key-sorting copy used when free-form values are encoded, and parsing that reports
 * where a fault is.
 */
#include "base/json.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace tv::json {

// The three number kinds all read as "number", so a message never mentions the internal
// representation.
std::string_view kindName(bj::kind k) {
  switch (k) {
    case bj::kind::null:
      return "null";
    case bj::kind::bool_:
      return "bool";
    case bj::kind::int64:
    case bj::kind::uint64:
    case bj::kind::double_:
      return "number";
    case bj::kind::string:
      return "string";
    case bj::kind::array:
      return "array";
    case bj::kind::object:
      return "object";
  }
  // Reached only for a kind value outside the enumerators.
  return "value";
}

// The value is written as it arrived: 3000000000 for an int gives "number 3000000000 is out of
// range (-2147483648 to 2147483647)".
Error rangeError(const bj::value& got, std::string_view min, std::string_view max) {
  return Error("number " + bj::serialize(got) + " is out of range (" + std::string(min) + " to " +
                   std::string(max) + ")",
               Errc::invalid_argument);
}

bj::value sortedKeys(const bj::value& v) {
  if (v.is_array()) {
    bj::array out;
    out.reserve(v.get_array().size());
    for (const auto& e : v.get_array())
      out.push_back(sortedKeys(e));
    return out;
  }
  if (!v.is_object()) return v;
  // Pointers are sorted instead of members, so nothing is copied until each value goes into the
  // output.
  std::vector<const bj::key_value_pair*> members;
  members.reserve(v.get_object().size());
  for (const auto& kv : v.get_object())
    members.push_back(&kv);
  std::sort(members.begin(), members.end(),
            [](const auto* a, const auto* b) { return a->key() < b->key(); });
  bj::object out;
  out.reserve(members.size());
  for (const auto* kv : members)
    out.emplace(kv->key(), sortedKeys(kv->value()));
  return out;
}

Result<bj::value> parse(std::string_view text) {
  boost::system::error_code ec;
  bj::parse_options opt;
  // Strings holding invalid UTF-8 are accepted rather than rejected.
  opt.allow_invalid_utf8 = true;
  bj::parser parser({}, opt);
  // The count of bytes consumed, taken below as the fault's offset.
  const std::size_t at = parser.write(text.data(), text.size(), ec);
  if (!ec) return parser.release();
  // A person edits these files: say where the fault is, as line and column (bytes, 1-based).
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < at && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return fail("invalid JSON at line " + std::to_string(line) + ", column " +
                  std::to_string(column) + ": " + ec.message(),
              Errc::invalid_argument);
}

}  // namespace tv::json
