#include "bridge/frames.hpp"

#include <boost/json.hpp>

#include "base/text.hpp"

namespace tv::bridge {

namespace bj = boost::json;

namespace {

// Every frame leaves through here. File names, file text and program output are bytes, not
// always UTF-8, and a text frame that is not UTF-8 makes the page's end close the connection;
// each malformed byte becomes U+FFFD, one UTF-16 unit, as positions in search results count it.
std::string frameText(const bj::object& o) {
  std::string text = bj::serialize(o);
  if (isValidUtf8(text)) return text;
  return validUtf8(text);
}

std::string errorFrame(const bj::value& id, std::string_view text) {
  bj::object o;
  o.emplace("id", id);
  o.emplace("error", text);
  return frameText(o);
}

}  // namespace

std::string answerFrame(std::string_view request, const Dispatch& dispatch) {
  boost::system::error_code ec;
  bj::value v = bj::parse(request, ec);
  if (ec) return errorFrame(nullptr, "invalid request: " + ec.message());
  if (!v.is_object()) return errorFrame(nullptr, "invalid request: not a JSON object");
  const bj::object& o = v.get_object();
  bj::value id = nullptr;
  if (auto it = o.find("id"); it != o.end()) id = it->value();
  const auto op = o.find("op");
  if (op == o.end() || !op->value().is_string())
    return errorFrame(id, "invalid request: \"op\" must be a string");
  static const bj::array kNoArgs;
  const bj::array* args = &kNoArgs;
  if (auto it = o.find("args"); it != o.end() && !it->value().is_null()) {
    if (!it->value().is_array())
      return errorFrame(id, std::string(op->value().get_string()) + ": \"args\" must be an array");
    args = &it->value().get_array();
  }
  CallResult r = dispatch(op->value().get_string(), *args);
  if (!r) return errorFrame(id, r.error());
  bj::object out;
  out.emplace("id", std::move(id));
  out.emplace("result", std::move(*r));
  return frameText(out);
}

std::string eventFrame(std::string_view event, bj::array args) {
  bj::object o;
  o.emplace("event", event);
  o.emplace("args", std::move(args));
  return frameText(o);
}

}  // namespace tv::bridge
