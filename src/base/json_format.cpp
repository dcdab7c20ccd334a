/*
 * Writes boost::json values as indented text. appendValue walks the tree recursively, putting each
 * array element and object member on its own line two spaces deeper than its container and writing
 * empty containers as [] or {}. Every string and key goes through appendQuoted, which escapes
 * control characters and also <, >, &, U+2028 and U+2029. Object members come out in their stored
 * order; nothing here sorts them.
 */
#include "base/json_format.hpp"

#include "base/ascii.hpp"
#include "base/escape.hpp"
#include "base/text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tv::json {

namespace {

namespace bj = boost::json;

// Magnitudes from 1e-6 up to below 1e21, and zero, are written in fixed notation, everything else
// in scientific; with no precision given, to_chars writes the shortest text that reads back as the
// same double.
void appendNumber(std::string& out, double d) {
  char buf[64];
  const double a = std::fabs(d);
  const bool plain = a == 0 || (a >= 1e-6 && a < 1e21);
  auto r = std::to_chars(buf, buf + sizeof buf, d,
                         plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  // Two-digit negative exponents lose their leading zero: 1e-07 is written 1e-7.
  if (!plain && text.size() >= 4 && text.substr(text.size() - 4, 3) == "e-0") {
    out.append(text.substr(0, text.size() - 2));
    out.push_back(text.back());
    return;
  }
  out.append(text);
}

// Used before each item and again before the closing bracket, which returns to the container's own
// depth.
void appendIndent(std::string& out, int depth) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void appendValue(std::string& out, const bj::value& v, int depth) {
  switch (v.kind()) {
    case bj::kind::null:
      out += "null";
      return;
    case bj::kind::bool_:
      out += v.get_bool() ? "true" : "false";
      return;
    case bj::kind::int64:
      out += std::to_string(v.get_int64());
      return;
    case bj::kind::uint64:
      out += std::to_string(v.get_uint64());
      return;
    case bj::kind::double_:
      appendNumber(out, v.get_double());
      return;
    case bj::kind::string:
      appendQuoted(out, v.get_string());
      return;
    case bj::kind::array: {
      const auto& a = v.get_array();
      if (a.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      for (std::size_t i = 0; i < a.size(); ++i) {
        // The comma goes before the newline, so it ends the previous item's line.
        if (i) out.push_back(',');
        appendIndent(out, depth + 1);
        appendValue(out, a[i], depth + 1);
      }
      appendIndent(out, depth);
      out.push_back(']');
      return;
    }
    case bj::kind::object: {
      const auto& o = v.get_object();
      if (o.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& kv : o) {
        if (!first) out.push_back(',');
        first = false;
        appendIndent(out, depth + 1);
        appendQuoted(out, kv.key());
        out += ": ";
        appendValue(out, kv.value(), depth + 1);
      }
      appendIndent(out, depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8Length(s, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
      } else if (n == 3 && c == 0xE2 && s[i + 1] == '\x80' &&
                 (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
        out += s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
        i += n;
      } else {
        out.append(s.substr(i, n));
        i += n;
      }
      continue;
    }
    if (const auto e = shortEscape(s[i]); !e.empty())
      out += e;
    else if (c == '\b')
      out += "\\b";
    else if (c == '\f')
      out += "\\f";
    else if (c < 0x20 || c == '<' || c == '>' || c == '&')
      out += "\\u00" + hexEncode(s.substr(i, 1));
    else
      out.push_back(s[i]);
    ++i;
  }
  out.push_back('"');
}

// The result has no trailing newline; the outermost value starts at depth 0.
std::string formatIndented(const boost::json::value& v) {
  std::string out;
  appendValue(out, v, 0);
  return out;
}

}  // namespace tv::json
