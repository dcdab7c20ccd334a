// A page's frame, whatever its bytes: the answer is one JSON object, and it is UTF-8; the
// look at its head taken on the connection's thread neither crashes nor reads past it.
#include <boost/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/text.hpp"
#include "bridge/frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view frame(reinterpret_cast<const char*>(data), size);
  const tv::bridge::Dispatch echo = [](std::string_view op,
                                       const boost::json::array& args) -> tv::bridge::CallResult {
    if (op.size() % 2) return std::unexpected(std::string(op));
    return boost::json::value(args);
  };
  if (const auto head = tv::bridge::peekCall(frame);
      head && !(tv::isValidUtf8(head->op) && tv::isValidUtf8(head->firstArg.value_or(""))))
    std::abort();
  const std::string answer = tv::bridge::answerFrame(frame, echo);
  if (!tv::isValidUtf8(answer)) std::abort();
  boost::system::error_code ec;
  if (!boost::json::parse(answer, ec).is_object() || ec) std::abort();
  return 0;
}
