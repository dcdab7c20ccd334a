/*
 * Gives each parameterised driver test a temporary folder, a configuration store holding one saved
 * connection for its driver, and a Manager over that store. SetUp builds the target from the
 * environment and skips server drivers that have no settings. It also tags table names with random
 * hex and saves the connection, whose id the tests use. TearDown closes every session the manager
 * still holds.
 */
#pragma once
// One stored connection per driver under test: an SQLite file, or the throw-away servers that
// scripts/with_db_servers.sh starts and describes in TALVORO_TEST_PG_* and TALVORO_TEST_MY_*.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "db/manager.hpp"
#include "db/statements.hpp"
#include "platform/random.hpp"
#include "testing/temp_folder.hpp"

namespace tv::db::testing {

struct Target {
  std::string driver;
  Conn conn;
  std::string password;
  std::string schema;         // where the tests create their tables
  std::string currentSchema;  // what Schemas reports as current
  std::string longQuery;      // runs far longer than any test waits
};

// An unset variable and an empty one are both treated as absent.
inline std::optional<std::string> env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// Null when the driver's server is not available.
inline std::optional<Target> targetFor(const std::string& driver, const test::TempFolder& tmp) {
  Target t;
  t.driver = driver;
  t.conn.name = driver;
  t.conn.driver = driver;
  if (driver == "sqlite") {
    t.conn.file = (tmp.path() / "test.db").string();
    t.schema = t.currentSchema = "main";
    t.longQuery =
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r";
    return t;
  }
  // Every driver other than postgres reads the MY_ variables, which is why sqlite must be handled
  // before this line.
  const std::string prefix = driver == "postgres" ? "TALVORO_TEST_PG_" : "TALVORO_TEST_MY_";
  auto host = env(prefix + "HOST"), port = env(prefix + "PORT"), user = env(prefix + "USER"),
       password = env(prefix + "PASSWORD"), db = env(prefix + "DB");
  // The password may be missing and then becomes empty. Host, port, user and database are all
  // required.
  if (!host || !port || !user || !db) return std::nullopt;
  t.conn.host = *host;
  // std::stoll throws on a port value with no leading number.
  t.conn.port = std::stoll(*port);
  t.conn.user = *user;
  t.conn.database = *db;
  t.password = password.value_or("");
  if (driver == "postgres") {
    t.conn.params = "sslmode=disable";
    t.schema = t.currentSchema = "public";
    t.longQuery = "SELECT pg_sleep(60)";
  } else {
    t.conn.params = "parseTime=true";
    t.schema = t.currentSchema = *db;
    t.longQuery = "SELECT SLEEP(60)";
  }
  return t;
}

class DriverTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    auto t = targetFor(GetParam(), tmp_);
    if (!t)
      GTEST_SKIP() << "no " << GetParam()
                   << " server: run the tests under scripts/with_db_servers.sh";
    target_ = std::move(*t);
    // Each random byte contributes its low four bits as one hex digit, giving a four-character
    // tag; byte 0xA7 gives '7'. If randomBytes fails, "0000" yields the tag "0000".
    for (unsigned char c : platform::randomBytes(4).value_or("0000"))
      tag_ += "0123456789abcdef"[c & 15];
    store = std::make_unique<Store>(tmp_.path() / "config");
    manager = std::make_unique<Manager>(*store);
    auto saved = store->Save(target_.conn, target_.password, false);
    ASSERT_TRUE(saved) << saved.error().text;
    id = saved->id;
  }
  void TearDown() override {
    if (manager) manager->CloseAll();
  }

  const Target& target() const { return target_; }
  // A table name of this test process, so runs against the same server never collide.
  std::string name(const std::string& base) const { return "t" + tag_ + "_" + base; }
  // Returns the schema-qualified, driver-quoted form of name(), for use directly in SQL text.
  std::string table(const std::string& base) const {
    return qualify(target_.driver, target_.schema, name(base));
  }
  std::string quote(const std::string& ident) const { return quoteIdent(target_.driver, ident); }

  void exec(const std::string& sql) {
    auto r = manager->Query(id, sql, 0);
    ASSERT_TRUE(r) << sql << ": " << r.error().text;
  }
  TextRows rows(const std::string& sql) {
    auto r = manager->Query(id, sql, 0);
    EXPECT_TRUE(r) << sql << ": " << r.error().text;
    return r && r->rows ? *r->rows : TextRows{};
  }

  test::TempFolder tmp_{"db"};
  Target target_;
  std::string tag_;
  std::unique_ptr<Store> store;
  std::unique_ptr<Manager> manager;
  std::string id;
};

}  // namespace tv::db::testing
