#include "bridge/frames.hpp"

#include <boost/json.hpp>
#include <boost/json/basic_parser_impl.hpp>

#include <cstdint>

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

namespace {

// Events of the streaming parser, kept only for the top level's "op" and the first element of
// its "args"; parsing stops once both are known.
class HeadReader {
 public:
  static constexpr std::size_t max_array_size = -1;
  static constexpr std::size_t max_object_size = -1;
  static constexpr std::size_t max_string_size = -1;
  static constexpr std::size_t max_key_size = -1;

  CallHead head;
  bool hasOp = false;

  bool on_document_begin(boost::system::error_code&) { return true; }
  bool on_document_end(boost::system::error_code&) { return true; }
  bool on_object_begin(boost::system::error_code& ec) { return begin(ec); }
  bool on_object_end(std::size_t, boost::system::error_code&) {
    --depth_;
    return true;
  }
  bool on_array_begin(boost::system::error_code& ec) {
    if (depth_ == 1 && key_ == "args") {
      ++depth_;
      inArgs_ = true;
      return true;
    }
    return begin(ec);
  }
  bool on_array_end(std::size_t, boost::system::error_code& ec) {
    if (inArgs_ && depth_ == 2) {
      inArgs_ = false;
      argsKnown_ = true;
      --depth_;
      return check(ec);
    }
    --depth_;
    return true;
  }
  bool on_key_part(bj::string_view s, std::size_t, boost::system::error_code&) {
    if (depth_ == 1) part_.append(s.data(), s.size());
    return true;
  }
  bool on_key(bj::string_view s, std::size_t, boost::system::error_code&) {
    if (depth_ == 1) {
      part_.append(s.data(), s.size());
      key_ = std::move(part_);
      part_.clear();
    }
    return true;
  }
  bool on_string_part(bj::string_view s, std::size_t, boost::system::error_code&) {
    if (wanted()) part_.append(s.data(), s.size());
    return true;
  }
  bool on_string(bj::string_view s, std::size_t, boost::system::error_code& ec) {
    if (!wanted()) return scalar(ec);
    part_.append(s.data(), s.size());
    if (depth_ == 1) {
      head.op = std::move(part_);
      hasOp = true;
    } else {
      head.firstArg = std::move(part_);
      argsKnown_ = true;
    }
    part_.clear();
    return check(ec);
  }
  bool on_number_part(bj::string_view, boost::system::error_code&) { return true; }
  bool on_int64(std::int64_t, bj::string_view, boost::system::error_code& ec) { return scalar(ec); }
  bool on_uint64(std::uint64_t, bj::string_view, boost::system::error_code& ec) {
    return scalar(ec);
  }
  bool on_double(double, bj::string_view, boost::system::error_code& ec) { return scalar(ec); }
  bool on_bool(bool, boost::system::error_code& ec) { return scalar(ec); }
  bool on_null(boost::system::error_code& ec) { return scalar(ec); }
  bool on_comment_part(bj::string_view, boost::system::error_code&) { return true; }
  bool on_comment(bj::string_view, boost::system::error_code&) { return true; }

 private:
  // The string being read is the op or the first argument.
  bool wanted() const {
    return (depth_ == 1 && key_ == "op") || (inArgs_ && depth_ == 2 && !argsKnown_);
  }
  bool begin(boost::system::error_code& ec) {
    if (inArgs_ && depth_ == 2) argsKnown_ = true;  // a first argument that is not a string
    ++depth_;
    return check(ec);
  }
  bool scalar(boost::system::error_code& ec) {
    if (inArgs_ && depth_ == 2) argsKnown_ = true;
    return check(ec);
  }
  // Stops the parser once nothing further is needed.
  bool check(boost::system::error_code& ec) {
    if (!hasOp || !argsKnown_) return true;
    ec = bj::error::extra_data;
    return false;
  }

  int depth_ = 0;
  std::string key_, part_;
  bool inArgs_ = false, argsKnown_ = false;
};

}  // namespace

std::optional<CallHead> peekCall(std::string_view request) {
  bj::basic_parser<HeadReader> p(bj::parse_options{});
  boost::system::error_code ec;
  p.write_some(false, request.data(), request.size(), ec);
  HeadReader& r = p.handler();
  // A frame that is cut short or broken still names its op when it reached that far; the
  // call itself then answers the error.
  if (!r.hasOp) return std::nullopt;
  return std::move(r.head);
}

std::string eventFrame(std::string_view event, bj::array args) {
  bj::object o;
  o.emplace("event", event);
  o.emplace("args", std::move(args));
  return frameText(o);
}

}  // namespace tv::bridge
