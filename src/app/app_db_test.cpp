// The database operations as the page calls them: JSON in, JSON out.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/operations.hpp"
#include "testing/temp_folder.hpp"

namespace tv::app {
namespace {

namespace bj = boost::json;

// Drops every event and ignores quit, which is enough for shutdown to run without a window.
struct NoShell : ShellContext {
  void emit(std::string_view, bj::array) override {}
  void quit() override {}
};

// Each test gets a new App whose database lives under its own temporary folder, with a catalogue
// built over it.
class AppDb : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so tmp and app exist before the catalogue is
  // made; the database is opened last, in the body.
  AppDb() : catalogue(makeCatalogue(app)) { app.db().open(tmp.path() / "config"); }

  // Parses args as a JSON array and records a failure when the call fails, then returns null so
  // the test can go on.
  bj::value call(std::string_view op, std::string_view args) {
    auto r = catalogue.call(op, bj::parse(args).as_array());
    EXPECT_TRUE(r) << op << ": " << r.error();
    return r ? *r : bj::value();
  }

  test::TempFolder tmp{"app"};
  App app;
  Catalogue catalogue;
};

TEST_F(AppDb, ConnectionQueryAndChangesOverJson) {
  const std::string file = (tmp.path() / "a.db").string();
  bj::value saved =
      call("DBSaveConnection", R"J([{"id":"","name":"local","driver":"sqlite","file":")J" + file +
                                   R"J("},"hunter2",false])J");
  // The id is assigned on save from the empty one that was sent; later argument strings embed it.
  const std::string id(saved.at("id").as_string());
  // The password is not sent back; only hasPassword shows that one is stored.
  EXPECT_EQ(bj::serialize(saved), R"J({"id":")J" + id +
                                      R"J(","name":"local","driver":"sqlite","file":")J" + file +
                                      R"J(","hasPassword":true})J");

  // q opens an argument array holding the id; cutting its trailing comma and adding ] gives a
  // one-argument array.
  const std::string q = R"J([")J" + id + R"J(",)J";
  bj::value created =
      call("DBQuery", q + R"J("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)",1000])J");
  // millis changes from run to run, so only its type is checked before it is removed for the
  // comparison.
  ASSERT_TRUE(created.at("millis").is_int64());
  created.as_object().erase("millis");
  EXPECT_EQ(bj::serialize(created),
            R"J({"columns":null,"types":null,"rows":null,"affected":0,"truncated":false})J");
  call(
      "DBApplyChanges",
      q + R"J("main","t",[{"op":"insert","values":{"id":"1","v":null}},{"op":"insert","values":{"id":"2","v":"x"}}]])J");
  bj::value rows = call("DBQuery", q + R"J("SELECT id, v FROM t ORDER BY id",1000])J");
  EXPECT_EQ(bj::serialize(rows.at("columns")), R"J(["id","v"])J");
  EXPECT_EQ(bj::serialize(rows.at("types")), R"J(["INTEGER","TEXT"])J");
  EXPECT_EQ(bj::serialize(rows.at("rows")), R"J([["1",null],["2","x"]])J");
  // A SELECT reports -1 rows affected, while the CREATE above reported 0.
  EXPECT_EQ(rows.at("affected").as_int64(), -1);

  EXPECT_EQ(
      bj::serialize(call("DBColumns", q + R"J("main","t"])J")),
      R"J([{"name":"id","type":"INTEGER","nullable":false,"key":"PRI"},{"name":"v","type":"TEXT","nullable":true}])J");
  EXPECT_EQ(bj::serialize(call("DBConnected", "[]")), "[\"" + id + "\"]");
  // No query is running, so there is nothing to cancel.
  EXPECT_FALSE(call("DBCancel", q.substr(0, q.size() - 1) + "]").as_bool());

  // Saving again closes the session so the next use connects with the new settings.
  call("DBSaveConnection", R"J([{"id":")J" + id +
                               R"J(","name":"renamed","driver":"sqlite","file":")J" + file +
                               R"J("},"",true])J");
  EXPECT_EQ(bj::serialize(call("DBConnected", "[]")), "[]");

  call("DBConnect", q.substr(0, q.size() - 1) + "]");
  NoShell shell;
  // shutdown closes the database sessions, so nothing is connected afterwards.
  app.shutdown(shell);
  EXPECT_EQ(bj::serialize(call("DBConnected", "[]")), "[]");

  call("DBDeleteConnection", q.substr(0, q.size() - 1) + "]");
  EXPECT_EQ(bj::serialize(call("DBConnections", "[]")), "[]");
}

// The default App never opens the database, so the store operation fails and DBConnected falls
// back to an empty list.
TEST(AppDbMissing, OperationsFailWithoutTheStore) {
  App app;
  auto r = app.db().DBConnections();
  ASSERT_FALSE(r);
  EXPECT_EQ(app.db().DBConnected(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tv::app
