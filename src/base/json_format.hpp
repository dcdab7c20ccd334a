#pragma once
// The text form of the JSON files the back end writes (settings, state, connections): two
// spaces per level, members in the value's own order, and strings that are safe to embed
// anywhere: <, > and &, U+2028 and U+2029 escaped, each byte of invalid UTF-8 written as
// U+FFFD. Numbers that carry a fraction or exponent print in the shortest form that reads back
// the same, in plain notation between 1e-6 and 1e21.
#include <boost/json.hpp>

#include <string>
#include <string_view>

namespace tv::json {

// The indented text, without a final line feed.
std::string formatIndented(const boost::json::value& v);

// One string literal, quotes included, escaped as above.
void appendQuoted(std::string& out, std::string_view s);

}  // namespace tv::json
