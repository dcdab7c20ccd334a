#include "app/catalogue.hpp"

#include <gtest/gtest.h>

#include "app/operations.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;

struct Env {
  std::string kind, distro;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("kind", &Env::kind), json::field("distro", &Env::distro)};
  }
};

struct Target {
  Result<std::int64_t> Add(std::int64_t a, std::int64_t b) { return a + b; }
  Status Refuse(std::string why) { return fail("refused: " + why); }
  std::optional<std::vector<std::string>> Nothing() { return std::nullopt; }
  Env Echo(Env e, bool upper) {
    if (upper) e.kind = "WSL";
    return e;
  }
  void Touch() { ++touched; }
  int touched = 0;
};

TEST(Catalogue, DecodesTypedArgumentsAndEncodesResults) {
  Target t;
  Catalogue c;
  c.add("Add", t, &Target::Add);
  c.add("Refuse", t, &Target::Refuse);
  c.add("Nothing", t, &Target::Nothing);
  c.add("Echo", t, &Target::Echo);
  c.add("Touch", t, &Target::Touch);

  struct Case {
    const char* op;
    const char* args;
    const char* result;  // serialised result, or the error text when prefixed with "!"
  } cases[] = {
      {"Add", "[2, 40]", "42"},
      {"Add", "[2.0, 3]", "5"},
      {"Refuse", R"(["no"])", "!refused: no"},
      {"Nothing", "[]", "null"},
      {"Echo", R"([{"KIND":"wsl","distro":"Ubuntu","extra":1}, true])",
       R"({"kind":"WSL","distro":"Ubuntu"})"},
      {"Touch", "[]", "null"},
      {"Add", "[1]", "!Add: expected 2 argument(s), got 1"},
      {"Add", R"([1, "2"])", "!Add: argument 2: cannot decode JSON string as integer"},
      {"Echo", R"(["x", true])", "!Echo: argument 1: cannot decode JSON string as object"},
      {"Missing", "[]", "!unknown operation \"Missing\""},
  };
  for (const auto& k : cases) {
    auto r = c.call(k.op, bj::parse(k.args).as_array());
    if (k.result[0] == '!') {
      ASSERT_FALSE(r) << k.op << k.args;
      EXPECT_EQ(r.error(), k.result + 1);
    } else {
      ASSERT_TRUE(r) << k.op << " " << r.error();
      EXPECT_EQ(bj::serialize(*r), k.result);
    }
  }
  EXPECT_EQ(t.touched, 1);
}

TEST(Catalogue, HoldsTheApplicationCoreOperations) {
  App app;
  auto c = makeCatalogue(app);
  for (const char* op : {"Version", "SetDirty", "Quit"})
    EXPECT_TRUE(c.has(op)) << op;
  auto v = c.call("Version", {});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->as_string(), app.Version());
}

}  // namespace
}  // namespace tv::app
