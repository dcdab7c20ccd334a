#pragma once
// The stored files' layout: two-space indentation, one member or element per line, empty
// arrays and objects as [] and {}, and a final line feed.
#include <boost/json/value.hpp>

#include <string>

namespace tv::db {

std::string indentedJson(const boost::json::value& v);

}  // namespace tv::db
