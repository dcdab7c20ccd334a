// The manager against each real database: SQLite in process, and the PostgreSQL and MariaDB
// servers that scripts/with_db_servers.sh starts (skipped without them). SQL Server cannot run
// here; its dialect is covered as text in statements_test.cpp and dsn_test.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "db/drivers_fixture.hpp"

namespace tv::db {
namespace {

using namespace std::chrono_literals;
using testing::DriverTest;

// A recursive CTE that all three drivers accept. seriesQuery(3) returns the rows 1, 2 and 3 in
// column n.
std::string seriesQuery(int n) {
  return "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < " +
         std::to_string(n) + ") SELECT n FROM r";
}

// Checks the catalogue calls: the current schema and schema list, table and view kinds, column
// order, primary key, nullability and type size. An unknown table must give an empty list rather
// than an error.
TEST_P(DriverTest, CatalogueListsSchemasTablesViewsAndColumns) {
  exec("CREATE TABLE " + table("item") + " (id INT PRIMARY KEY, code VARCHAR(20) NOT NULL, note " +
       "VARCHAR(40))");
  exec("CREATE VIEW " + table("item_v") + " AS SELECT id FROM " + table("item"));

  auto schemas = manager->Schemas(id);
  ASSERT_TRUE(schemas) << schemas.error().text;
  EXPECT_EQ(schemas->current, target().currentSchema);
  ASSERT_TRUE(schemas->names);
  EXPECT_NE(std::find(schemas->names->begin(), schemas->names->end(), target().schema),
            schemas->names->end());

  auto tables = manager->Tables(id, target().schema);
  ASSERT_TRUE(tables) << tables.error().text;
  std::map<std::string, std::string> kinds;
  for (const auto& t : *tables)
    kinds[t.name] = t.kind;
  EXPECT_EQ(kinds[name("item")], "table");
  EXPECT_EQ(kinds[name("item_v")], "view");

  auto columns = manager->Columns(id, target().schema, name("item"));
  ASSERT_TRUE(columns) << columns.error().text;
  ASSERT_EQ(columns->size(), 3u);
  EXPECT_EQ((*columns)[0].name, "id");
  EXPECT_EQ((*columns)[0].key, "PRI");
  EXPECT_FALSE((*columns)[0].nullable);
  EXPECT_FALSE((*columns)[1].nullable);
  EXPECT_TRUE((*columns)[2].nullable);
  EXPECT_EQ((*columns)[2].key, "");
  // The declared length 20 must appear somewhere in the reported type text.
  EXPECT_NE((*columns)[1].type.find("20"), std::string::npos) << (*columns)[1].type;

  auto none = manager->Columns(id, target().schema, "no_such_table");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST_P(DriverTest, QueriesHonourTheLimitAndTellRowsFromCounts) {
  // A limit equal to the row count must not set truncated. A row-returning query leaves affected
  // at -1.
  auto exact = manager->Query(id, seriesQuery(1000), 1000);
  ASSERT_TRUE(exact) << exact.error().text;
  EXPECT_EQ(exact->rows->size(), 1000u);
  EXPECT_FALSE(exact->truncated);
  EXPECT_EQ(exact->affected, -1);
  ASSERT_EQ(exact->columns->size(), 1u);
  EXPECT_EQ((*exact->columns)[0], "n");

  // Only PostgreSQL takes parentheses around a whole WITH statement.
  const bool parens = target().driver == "postgres";
  // The leading comments, and the parentheses on postgres, check that the statement is still
  // recognised as returning rows. 5000 rows under limit 1000 truncate, and the last kept row holds
  // 1000.
  auto over = manager->Query(
      id,
      " -- c\n/* x */ " + std::string(parens ? "(" : "") + seriesQuery(5000) + (parens ? ")" : ""),
      1000);
  ASSERT_TRUE(over) << over.error().text;
  EXPECT_EQ(over->rows->size(), 1000u);
  EXPECT_TRUE(over->truncated);
  EXPECT_EQ((*over->rows)[999][0], "1000");

  exec("CREATE TABLE " + table("q") + " (a INT)");
  auto inserted = manager->Query(id, "INSERT INTO " + table("q") + " (a) VALUES (1), (2), (3)", 0);
  ASSERT_TRUE(inserted) << inserted.error().text;
  EXPECT_EQ(inserted->affected, 3);
  // A statement without a result set leaves columns and rows unset instead of empty.
  EXPECT_FALSE(inserted->columns);
  EXPECT_FALSE(inserted->rows);

  // After the insert the rows are 1, 2 and 3; a > 1 matches 2 and 3, so two rows are affected.
  auto updated = manager->Query(id, "UPDATE " + table("q") + " SET a = a + 1 WHERE a > 1", 0);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->affected, 2);

  auto returning =
      manager->Query(id, "INSERT INTO " + table("q") + " (a) VALUES (40) RETURNING a", 0);
  ASSERT_TRUE(returning) << returning.error().text;
  ASSERT_TRUE(returning->rows);
  ASSERT_EQ(returning->rows->size(), 1u);
  EXPECT_EQ((*returning->rows)[0][0], "40");

  // A misspelt keyword must come back as an error rather than an empty result.
  auto bad = manager->Query(id, "SELEC 1", 0);
  EXPECT_FALSE(bad);
}

// A temporary table lives only in its session. Reading it after a failed statement shows that the
// console keeps one session and that a mistake does not replace it.
TEST_P(DriverTest, ConsoleStateOutlivesStatementsAndMistakes) {
  const std::string temp = target().driver == "mysql" ? "TEMPORARY" : "TEMP";
  ASSERT_TRUE(manager->Query(id, "CREATE " + temp + " TABLE scratch (a INT)", 0));
  ASSERT_TRUE(manager->Query(id, "INSERT INTO scratch VALUES (7)", 0));
  EXPECT_FALSE(manager->Query(id, "SELECT * FROM no_such_table_here", 0));
  auto r = manager->Query(id, "SELECT a FROM scratch", 0);
  ASSERT_TRUE(r) << r.error().text;
  ASSERT_EQ(r->rows->size(), 1u);
  EXPECT_EQ((*r->rows)[0][0], "7");
}

// Cancel returns false on an idle connection. The long query runs on another thread, and Cancel is
// retried every 50 ms after the first 300 ms until it reports success, for up to 10 s. The query
// must fail with the cancellation text, and the same connection must then run another statement.
TEST_P(DriverTest, CancelStopsALongQueryAndTheNextOneRuns) {
  EXPECT_FALSE(manager->Cancel(id)) << "an idle connection has nothing to cancel";
  ASSERT_TRUE(manager->Connect(id));
  auto running =
      std::async(std::launch::async, [&] { return manager->Query(id, target().longQuery, 1000); });
  const auto start = std::chrono::steady_clock::now();
  bool cancelled = false;
  while (!cancelled && std::chrono::steady_clock::now() - start < 10s) {
    std::this_thread::sleep_for(50ms);
    // Let the statement reach the server before cancelling it.
    if (std::chrono::steady_clock::now() - start > 300ms) cancelled = manager->Cancel(id);
  }
  ASSERT_TRUE(cancelled);
  ASSERT_EQ(running.wait_for(10s), std::future_status::ready);
  auto r = running.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "consulta cancelada");
  // The long queries run about 60 s, so finishing within 8 s shows the cancel ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);

  auto next = manager->Query(id, "SELECT 1", 0);
  ASSERT_TRUE(next) << next.error().text;
  EXPECT_FALSE(manager->Cancel(id));
}

// Disconnecting during a query must cancel it and return only after the query releases the
// session. The next Query then opens a fresh session.
TEST_P(DriverTest, DisconnectCancelsTheRunningQueryAndWaitsForIt) {
  auto running =
      std::async(std::launch::async, [&] { return manager->Query(id, target().longQuery, 1000); });
  std::this_thread::sleep_for(500ms);
  manager->Disconnect(id);
  EXPECT_TRUE(manager->Connected().empty());
  // Disconnect returned once the query let go of the session; its result follows at once.
  ASSERT_EQ(running.wait_for(1s), std::future_status::ready);
  EXPECT_FALSE(running.get());
  auto again = manager->Query(id, "SELECT 1", 0);
  EXPECT_TRUE(again) << "the next use opens a new session";
  EXPECT_EQ(manager->Connected(), std::vector<std::string>{id});
}

// The column name and value contain quotes, backticks and brackets from every dialect, so correct
// quoting is needed for the batch to store them exactly.
TEST_P(DriverTest, ChangesApplyTogetherOrNotAtAll) {
  const std::string col = "we\"ird`col]";
  exec("CREATE TABLE " + table("edit") + " (id INT PRIMARY KEY, " + quote(col) +
       " VARCHAR(100), price DECIMAL(10,2))");
  const std::string hostile = "'; DROP TABLE x; -- \"`]\\";
  std::vector<RowChange> batch = {
      {"insert", {}, {{"id", "1"}, {col, hostile}, {"price", "9.50"}}},
      {"insert", {}, {{"id", "2"}, {col, std::nullopt}}},
      {"update", {{"id", "2"}}, {{col, "two"}}},
      {"insert", {}, {{"id", "3"}}},
      {"delete", {{"id", "3"}}, {}},
  };
  auto st = manager->Apply(id, target().schema, name("edit"), batch);
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(rows("SELECT id, " + quote(col) + " FROM " + table("edit") + " ORDER BY id"),
            (TextRows{{"1", hostile}, {"2", "two"}}));

  // Equal after conversion: the row still matches, so it is not "changed or gone".
  st = manager->Apply(id, target().schema, name("edit"),
                      {{"update", {{"id", "1"}}, {{"price", "9.5"}}}});
  EXPECT_TRUE(st) << st.error().text;

  // The second change matches no row, so the whole batch fails, and the error names its position
  // and kind.
  st = manager->Apply(id, target().schema, name("edit"),
                      {{"update", {{"id", "1"}}, {{col, "changed"}}},
                       {"update", {{"id", "99"}}, {{col, "nobody"}}}});
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text,
            "cambio 2 de 2 (modificar) afectó 0 filas en lugar de 1: la fila cambió o ya no "
            "existe. No se aplicó ningún cambio");

  // The insert repeats id 2, which the batch's own update kept, so the third change fails. The
  // final rows show that the earlier delete of id 1 was rolled back.
  st = manager->Apply(id, target().schema, name("edit"),
                      {{"delete", {{"id", "1"}}, {}},
                       {"update", {{"id", "2"}}, {{col, "x"}}},
                       {"insert", {}, {{"id", "2"}}}});
  ASSERT_FALSE(st);
  EXPECT_TRUE(st.error().text.starts_with("cambio 3 de 3 (insertar): ")) << st.error().text;
  EXPECT_EQ(rows("SELECT id, " + quote(col) + " FROM " + table("edit") + " ORDER BY id"),
            (TextRows{{"1", hostile}, {"2", "two"}}));
}

TEST_P(DriverTest, TestAndConnectUseTheStoredPasswordAndRetryAfterFailure) {
  if (target().driver == "sqlite") GTEST_SKIP() << "SQLite has no login";
  Conn c = store->Get(id)->conn;
  EXPECT_TRUE(manager->Test(c, "", true));
  auto wrong = manager->Test(c, "not-the-password", false);
  ASSERT_FALSE(wrong);
  // The refused password must not appear anywhere in the error text.
  EXPECT_EQ(wrong.error().text.find("not-the-password"), std::string::npos) << wrong.error().text;

  ASSERT_TRUE(store->Save(c, "not-the-password", false));
  auto refused = manager->Connect(id);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(manager->Connected().empty());
  ASSERT_TRUE(store->Save(c, target().password, false));
  EXPECT_TRUE(manager->Connect(id));
}

// The third parameter names each instance after its driver, for example
// Db/DriverTest.CancelStopsALongQueryAndTheNextOneRuns/sqlite.
INSTANTIATE_TEST_SUITE_P(Db, DriverTest, ::testing::Values("sqlite", "postgres", "mysql"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tv::db
