/*
 * Renders a Boost.JSON value as text in the stored-file layout by walking it recursively. Objects
 * and arrays put each member or element on its own line, indented two spaces per depth level,
 * while keys and scalars go through boost::json::serialize for quoting and escaping. indentedJson
 * starts at depth 0 and adds the final line feed.
 */
#include "db/json_file.hpp"

#include <boost/json/serialize.hpp>

namespace tv::db {
namespace {

namespace bj = boost::json;

void write(std::string& out, const bj::value& v, int depth) {
  const auto pad = [&](int d) { out.append(static_cast<std::size_t>(d) * 2, ' '); };
  if (v.is_object()) {
    const auto& o = v.get_object();
    // An empty container returns at once as "{}" or "[]", so no blank inner line is written.
    if (o.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& kv : o) {
      if (!first) out += ",\n";
      first = false;
      pad(depth + 1);
      out += bj::serialize(bj::string_view(kv.key()));
      out += ": ";
      // The nested value starts on the key's line, and its own closing bracket is indented at
      // depth + 1.
      write(out, kv.value(), depth + 1);
    }
    out += "\n";
    pad(depth);
    out += "}";
  } else if (v.is_array()) {
    const auto& a = v.get_array();
    if (a.empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i) out += ",\n";
      pad(depth + 1);
      write(out, a[i], depth + 1);
    }
    out += "\n";
    pad(depth);
    out += "]";
  } else {
    out += bj::serialize(v);
  }
}

}  // namespace

std::string indentedJson(const bj::value& v) {
  std::string out;
  write(out, v, 0);
  out += "\n";
  return out;
}

}  // namespace tv::db
