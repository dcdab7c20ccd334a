#include "base/json.hpp"

#include <cctype>

namespace tv::json {

bool equalFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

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
  return "value";
}

Result<bj::value> parse(std::string_view text) {
  boost::system::error_code ec;
  bj::parse_options opt;
  opt.allow_invalid_utf8 = true;
  bj::value v = bj::parse(text, ec, {}, opt);
  if (ec) return fail("invalid JSON: " + ec.message(), Errc::invalid_argument);
  return v;
}

}  // namespace tv::json
