/*
 * Checks the mapping between C++ records and JSON. Each record lists its members in jsonFields,
 * and encode writes them in that order. decode and decodeInto read an object back, matching keys
 * regardless of case and merging into values already held. The cases cover omitted fields, null
 * handling, merging of arrays and maps, integer range checks, error paths and parse positions.
 */
#include "base/json.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

namespace tv::json {
namespace {

// Used as the element type of Outer.items and as a map value. size is left out of the output when
// it is zero, as the first item of the encoding test shows.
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
  // With no Omit::empty on this field, an unset optional encodes as null rather than being
  // dropped.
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
  // An engaged optional that holds an empty vector encodes as an empty array, not as null.
  o.maybe = std::vector<std::string>{};
  EXPECT_EQ(bj::serialize(encode(o.maybe)), "[]");
}

TEST(Json, DecodesCaseInsensitivelyAndMergesIntoExisting) {
  // kind and byKey start set to show what decoding keeps. The null member leaves kind alone, the
  // map gains the new key beside the old one, and the unknown key is ignored rather than failing.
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

// The exact key decides even though the folded match comes first in the object.
TEST(Json, ExactKeyWinsOverFoldedOne) {
  auto v = parse(R"({"Kind":"folded","kind":"exact"})");
  ASSERT_TRUE(v);
  auto o = decode<Outer>(*v);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->kind, "exact");
}

// Errors name the path of members down to the failing one, joined by ": ". The array position is
// not part of the path, as the second case shows. Every case is tagged invalid_argument.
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

// Numbers must fit the member's own type. Doubles with no fraction convert, -0.0 included.
// Out-of-range values report the number and the type's bounds, with doubles shown using an
// upper-case E. A fraction fails with the plain type error.
TEST(Json, IntegersOutsideTheFieldsRangeAreErrors) {
  struct Numbers {
    int small = 0;
    std::int64_t big = 0;
    std::uint16_t port = 0;
    static constexpr auto jsonFields() {
      return std::tuple{field("small", &Numbers::small), field("big", &Numbers::big),
                        field("port", &Numbers::port)};
    }
  };
  struct Case {
    const char* text;
    std::int64_t want;  // of the one member named, when there is no error
    const char* error;  // empty: decodes
  } cases[] = {
      {R"({"small":2147483647})", 2147483647, ""},
      {R"({"small":-2147483648})", -2147483648, ""},
      {R"({"small":2.0})", 2, ""},
      {R"({"small":-0.0})", 0, ""},
      {R"({"big":9223372036854775807})", 9223372036854775807, ""},
      {R"({"port":65535})", 65535, ""},
      {R"({"small":3000000000})", 0,
       "small: number 3000000000 is out of range (-2147483648 to 2147483647)"},
      {R"({"small":-2147483649})", 0,
       "small: number -2147483649 is out of range (-2147483648 to 2147483647)"},
      {R"({"small":3e9})", 0, "small: number 3E9 is out of range (-2147483648 to 2147483647)"},
      {R"({"big":18446744073709551615})", 0,
       "big: number 18446744073709551615 is out of range (-9223372036854775808 to "
       "9223372036854775807)"},
      {R"({"big":1e300})", 0,
       "big: number 1E300 is out of range (-9223372036854775808 to 9223372036854775807)"},
      {R"({"port":-1})", 0, "port: number -1 is out of range (0 to 65535)"},
      {R"({"port":65536})", 0, "port: number 65536 is out of range (0 to 65535)"},
      {R"({"small":2.5})", 0, "small: cannot decode JSON number as integer"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    auto got = decode<Numbers>(*v);
    if (*c.error != '\0') {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(got.error().text, c.error);
      EXPECT_TRUE(got.error().is(Errc::invalid_argument));
      continue;
    }
    ASSERT_TRUE(got) << c.text << ": " << got.error().text;
    // The other members keep their 0 defaults, so the sum is the named member's value; for port
    // 65535 that is 0 + 0 + 65535.
    EXPECT_EQ(got->small + got->big + got->port, c.want) << c.text;
  }
}

// Each case starts from the same populated Outer, and the comparison is of whole encodings, so
// every field, omitted ones included, is checked at once.
TEST(Json, MergesIntoExistingValues) {
  struct Case {
    const char* text;
    Outer want;
  } cases[] = {
      // A named map entry is replaced as a whole; entries not named stay.
      {R"({"byKey":{"x":"new"}})",
       {.items = {{"a", 1}, {"b", 2}}, .byKey = {{"x", "new"}, {"z", "9"}}}},
      // Array elements decode over the elements at the same position; the array sets the length.
      {R"({"items":[{"size":7}]})", {.items = {{"a", 7}}, .byKey = {{"x", "1"}, {"z", "9"}}}},
      {R"({"items":[{},{},{"name":"c"}]})",
       {.items = {{"a", 1}, {"b", 2}, {"c", 0}}, .byKey = {{"x", "1"}, {"z", "9"}}}},
      {R"({"items":[]})", {.byKey = {{"x", "1"}, {"z", "9"}}}},
      // null clears lists, maps and optionals.
      {R"({"items":null,"byKey":null,"maybe":null})", {}},
  };
  for (const auto& c : cases) {
    Outer o{.items = {{"a", 1}, {"b", 2}},
            .maybe = std::vector<std::string>{"m"},
            .byKey = {{"x", "1"}, {"z", "9"}}};
    // maybe stays set only in the case that names it. Elsewhere it is reset, so the expected
    // values, which leave maybe unset, can match.
    if (std::string_view(c.text).find("maybe") == std::string_view::npos) o.maybe.reset();
    auto v = parse(c.text);
    ASSERT_TRUE(v) << c.text;
    ASSERT_TRUE(decodeInto(o, *v)) << c.text;
    EXPECT_EQ(bj::serialize(encode(o)), bj::serialize(encode(c.want))) << c.text;
  }
}

// Unlike array elements, a record held in a map is rebuilt from a fresh value, so name goes back
// to empty although the JSON only sets size.
TEST(Json, MapEntriesOfRecordsStartEmpty) {
  std::map<std::string, Inner> m{{"k", {"old", 5}}};
  auto v = parse(R"({"k":{"size":6}})");
  ASSERT_TRUE(v);
  ASSERT_TRUE(decodeInto(m, *v));
  EXPECT_EQ(m["k"].name, "");
  EXPECT_EQ(m["k"].size, 6);
}

// Untyped values are written with object keys sorted at every depth, including objects inside
// arrays; array order is kept.
TEST(Json, FreeFormValuesEncodeWithSortedKeys) {
  auto v = parse(R"({"b":{"y":1,"x":[{"d":0,"c":0}]},"a":2})");
  ASSERT_TRUE(v);
  EXPECT_EQ(bj::serialize(encode(*v)), R"({"a":2,"b":{"x":[{"c":0,"d":0}],"y":1}})");
}

// With Omit::empty, an optional is dropped when unset or when it holds an empty container, but an
// engaged false bool is still written.
TEST(Json, OptionalContainersAreOmittedWhenEmpty) {
  struct Rec {
    std::optional<std::map<std::string, int>> m;
    std::optional<bool> b;
    static constexpr auto jsonFields() {
      return std::tuple{field("m", &Rec::m, Omit::empty), field("b", &Rec::b, Omit::empty)};
    }
  };
  EXPECT_EQ(bj::serialize(encode(Rec{})), "{}");
  EXPECT_EQ(bj::serialize(encode(Rec{std::map<std::string, int>{}, false})), R"({"b":false})");
  EXPECT_EQ(bj::serialize(encode(Rec{std::map<std::string, int>{{"k", 1}}, {}})),
            R"({"m":{"k":1}})");
}

TEST(Json, ParseErrorsNameLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\n  \"a\": 1,\n}", "invalid JSON at line 3, column 1: syntax error"},
      {"{} x", "invalid JSON at line 1, column 4: extra data"},
      {"{\"a\"", "invalid JSON at line 1, column 5: incomplete JSON"},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_FALSE(v) << c.text;
    EXPECT_EQ(v.error().text, c.error);
  }
}

// Unlike the JSON formatter's U+FFFD, quote shows control bytes and malformed bytes as \xNN, while
// valid multi-byte text passes through unchanged.
TEST(Text, QuotedEscapesLikeErrorTextsShowValues) {
  EXPECT_EQ(quote("a\"b\\c\n\t"), R"("a\"b\\c\n\t")");
  EXPECT_EQ(quote("ñandú"), "\"ñandú\"");
  EXPECT_EQ(quote(std::string("\x01\xff", 2)), R"("\x01\xff")");
}

}  // namespace
}  // namespace tv::json
