/*
 * Tests the bridge's frame encoding: the answer to each request shape, what peekCall reads from
 * the head of a frame, event frames, and the replacing of malformed UTF-8.
 */
#include "bridge/frames.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tv::bridge {
namespace {

namespace bj = boost::json;

// Echo fails for "Fail", answers null for "Nothing", and otherwise returns its arguments as the
// result.
CallResult echo(std::string_view op, const bj::array& args) {
  if (op == "Fail") return std::unexpected(std::string("it failed"));
  if (op == "Nothing") return bj::value(nullptr);
  return bj::value(args);
}

TEST(Frames, AnswersEveryRequestShape) {
  struct Case {
    const char* request;
    const char* answer;
  } cases[] = {
      {R"({"id":7,"op":"Echo","args":["a",1]})", R"({"id":7,"result":["a",1]})"},
      {R"({"id":8,"op":"Echo"})", R"({"id":8,"result":[]})"},
      {R"({"id":9,"op":"Nothing","args":[]})", R"({"id":9,"result":null})"},
      {R"({"id":10,"op":"Fail","args":[]})", R"({"id":10,"error":"it failed"})"},
      {R"({"id":11,"op":5})", R"({"id":11,"error":"invalid request: \"op\" must be a string"})"},
      {R"({"id":12,"op":"Echo","args":{}})",
       R"({"id":12,"error":"Echo: \"args\" must be an array"})"},
      {R"([1,2])", R"({"id":null,"error":"invalid request: not a JSON object"})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answerFrame(c.request, echo), c.answer) << c.request;
  // Only the prefix is checked, since the rest is the JSON parser's own error message.
  EXPECT_TRUE(
      answerFrame("{not json", echo).starts_with(R"({"id":null,"error":"invalid request: )"));
}

TEST(Frames, PeekFindsTheOpAndAStringFirstArgumentWhereverTheyLie) {
  // One MiB of text placed after the first argument, which peekCall must not need to read to its
  // end.
  const std::string big(1 << 20, 'x');
  struct Case {
    std::string request;
    std::optional<std::string> op, first;
  } cases[] = {
      {R"({"id":1,"op":"LspSend","args":["k|1","{\"a\":[1]}"]})", "LspSend", "k|1"},
      {R"({"args":[ "k" , 2],"id":2, "op" : "LspSend"})", "LspSend", "k"},
      // Escapes are decoded; nested values and keys named alike are not mistaken for them.
      {R"({"x":{"op":"No","args":["no"]},"op":"A\u0062","args":["\"q\""]})", "Ab", "\"q\""},
      {R"({"op":"Echo","args":[["k"],"k"]})", "Echo", std::nullopt},
      {R"({"op":"Echo","args":[3,"k"]})", "Echo", std::nullopt},
      {R"({"op":"Echo","args":[]})", "Echo", std::nullopt},
      {R"({"id":3,"op":"Echo"})", "Echo", std::nullopt},
      // Known before the frame turns out broken or is even read to its end.
      {R"({"op":"LspSend","args":["k", oops)", "LspSend", "k"},
      {R"({"op":"W","args":["k",")" + big + "\"]}", "W", "k"},
      {R"({"op":5,"args":["k"]})", std::nullopt, std::nullopt},
      {R"({"args":["k"]})", std::nullopt, std::nullopt},
      {"[\"op\",\"x\"]", std::nullopt, std::nullopt},
      {"not json", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto head = peekCall(c.request);
    // The output is cut to 80 characters so the one MiB case does not flood a failure message.
    const std::string shown = c.request.substr(0, 80);
    ASSERT_EQ(head.has_value(), c.op.has_value()) << shown;
    if (!head) continue;
    EXPECT_EQ(head->op, *c.op) << shown;
    EXPECT_EQ(head->firstArg, c.first) << shown;
  }
}

TEST(Frames, EventFrame) {
  EXPECT_EQ(eventFrame("term:exit", bj::array{bj::object{{"id", "t1"}, {"code", 0}}}),
            R"({"event":"term:exit","args":[{"id":"t1","code":0}]})");
  // An empty initializer gives the event an empty args array.
  EXPECT_EQ(eventFrame("app:close-requested", {}), R"({"event":"app:close-requested","args":[]})");
}

// Names and text from disk or programs are bytes; the page's WebSocket drops the connection
// on a text frame that is not UTF-8.
TEST(Frames, MalformedUtf8BecomesReplacementCharacters) {
  const auto latin1 = [](std::string_view, const bj::array&) -> CallResult {
    // A lone \xE9 is not valid UTF-8 and becomes one U+FFFD (EF BF BD), while the valid pair
    // \xC3\xA9 is kept as it is.
    return bj::value(bj::array{"caf\xE9", "ok \xC3\xA9"});
  };
  EXPECT_EQ(answerFrame(R"({"id":1,"op":"ListDir","args":[]})", latin1),
            "{\"id\":1,\"result\":[\"caf\xEF\xBF\xBD\",\"ok \xC3\xA9\"]}");
  const auto failing = [](std::string_view, const bj::array&) -> CallResult {
    return std::unexpected(std::string("open /x/\xFF: denied"));
  };
  EXPECT_EQ(answerFrame(R"({"id":2,"op":"ReadFile","args":[]})", failing),
            "{\"id\":2,\"error\":\"open /x/\xEF\xBF\xBD: denied\"}");
  // The cut-short sequence \xE2\x82 gives two replacement characters, one for each malformed byte.
  EXPECT_EQ(eventFrame("run:event", bj::array{"\xE2\x82 end"}),
            "{\"event\":\"run:event\",\"args\":[\"\xEF\xBF\xBD\xEF\xBF\xBD end\"]}");
}

}  // namespace
}  // namespace tv::bridge
