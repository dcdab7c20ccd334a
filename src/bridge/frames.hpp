#pragma once
// The JSON text frames of the bridge: one request in, one answer out, and event frames.
// Every frame is valid UTF-8: bytes that are not become U+FFFD.
#include <boost/json/array.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "bridge/server.hpp"

namespace tv::bridge {

// Decodes one request frame ({"id", "op", "args"}), runs it through `dispatch` and encodes
// the answer ({"id", "result"} or {"id", "error"}). A frame that cannot be read is answered
// with an error (and the id when it could be found), never by dropping the connection.
std::string answerFrame(std::string_view request, const Dispatch& dispatch);

// The operation of a request frame and its first argument when that is a string, read no
// further into the frame than they lie, so the connection's thread can tell which calls must
// keep their place without decoding a large frame. Nothing when the frame does not say.
struct CallHead {
  std::string op;
  std::optional<std::string> firstArg;
};
std::optional<CallHead> peekCall(std::string_view request);

std::string eventFrame(std::string_view event, boost::json::array args);

}  // namespace tv::bridge
