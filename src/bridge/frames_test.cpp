#include "bridge/frames.hpp"

#include <gtest/gtest.h>

namespace tv::bridge {
namespace {

namespace bj = boost::json;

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
  EXPECT_TRUE(
      answerFrame("{not json", echo).starts_with(R"({"id":null,"error":"invalid request: )"));
}

TEST(Frames, EventFrame) {
  EXPECT_EQ(eventFrame("term:exit", bj::array{bj::object{{"id", "t1"}, {"code", 0}}}),
            R"({"event":"term:exit","args":[{"id":"t1","code":0}]})");
  EXPECT_EQ(eventFrame("app:close-requested", {}), R"({"event":"app:close-requested","args":[]})");
}

}  // namespace
}  // namespace tv::bridge
