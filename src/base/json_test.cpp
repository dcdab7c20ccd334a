#include "base/json.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

namespace tv::json {
namespace {

struct Inner {
  std::string name;
  std::int64_t size = 0;
  static constexpr auto jsonFields() {
    return std::tuple{field("name", &Inner::name), field("size", &Inner::size, Omit::empty)};
  }
};

struct Outer {
  std::string kind;
  bool flag = false;
  std::vector<Inner> items;
  std::optional<std::vector<std::string>> maybe;
  std::map<std::string, std::string> byKey;
  static constexpr auto jsonFields() {
    return std::tuple{field("kind", &Outer::kind), field("flag", &Outer::flag),
                      field("items", &Outer::items), field("maybe", &Outer::maybe),
                      field("byKey", &Outer::byKey, Omit::empty)};
  }
};

TEST(Json, EncodesInDeclarationOrderWithOmissions) {
  Outer o{.kind = "wsl", .flag = true, .items = {{"a", 0}, {"b", 3}}};
  EXPECT_EQ(
      bj::serialize(encode(o)),
      R"({"kind":"wsl","flag":true,"items":[{"name":"a"},{"name":"b","size":3}],"maybe":null})");
  o.maybe = std::vector<std::string>{};
  EXPECT_EQ(bj::serialize(encode(o.maybe)), "[]");
}

TEST(Json, DecodesCaseInsensitivelyAndMergesIntoExisting) {
  Outer o{.kind = "keep", .byKey = {{"x", "1"}}};
  auto v =
      parse(R"({"KIND":null,"Flag":true,"bykey":{"y":"2"},"unknown":5,"items":[{"NAME":"n"}]})");
  ASSERT_TRUE(v);
  ASSERT_TRUE(decodeInto(o, *v));
  EXPECT_EQ(o.kind, "keep");  // null leaves the value alone
  EXPECT_TRUE(o.flag);
  EXPECT_EQ(o.byKey, (std::map<std::string, std::string>{{"x", "1"}, {"y", "2"}}));
  ASSERT_EQ(o.items.size(), 1u);
  EXPECT_EQ(o.items[0].name, "n");
}

TEST(Json, ExactKeyWinsOverFoldedOne) {
  auto v = parse(R"({"Kind":"folded","kind":"exact"})");
  ASSERT_TRUE(v);
  auto o = decode<Outer>(*v);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->kind, "exact");
}

TEST(Json, TypeErrorsNameTheField) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"kind":5})", "kind: cannot decode JSON number as string"},
      {R"({"items":[{"size":"x"}]})", "items: size: cannot decode JSON string as integer"},
      {R"([1])", "cannot decode JSON array as object"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    auto o = decode<Outer>(*v);
    ASSERT_FALSE(o) << c.text;
    EXPECT_EQ(o.error().text, c.error);
    EXPECT_TRUE(o.error().is(Errc::invalid_argument));
  }
  EXPECT_FALSE(parse("{nope"));
}

TEST(Text, QuotedEscapesLikeErrorTextsShowValues) {
  EXPECT_EQ(quote("a\"b\\c\n\t"), R"("a\"b\\c\n\t")");
  EXPECT_EQ(quote("ñandú"), "\"ñandú\"");
  EXPECT_EQ(quote(std::string("\x01\xff", 2)), R"("\x01\xff")");
}

}  // namespace
}  // namespace tv::json
