/*
 * Checks the statement builder and the dialect texts against exact expected strings: identifier
 * quoting, the SQL and arguments each driver gets for a row change, refused changes, SQL Server
 * argument inlining and the catalogue queries. Each group is a case table run in a loop.
 */
#include "db/statements.hpp"

#include <gtest/gtest.h>

#include "db/dialect.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

// Only the closing quote character is doubled: for SQL Server "]" becomes "]]" while "[" stays
// single.
TEST(Statements, QuotingDoublesTheClosingCharacter) {
  EXPECT_EQ(quoteIdent("mysql", "a`b"), "`a``b`");
  EXPECT_EQ(quoteIdent("sqlserver", "a]b[c"), "[a]]b[c]");
  EXPECT_EQ(quoteIdent("postgres", "a\"b"), "\"a\"\"b\"");
  // For SQLite the schema "main" is dropped from the qualified name, as is an empty schema for
  // PostgreSQL, while "aux" is kept.
  EXPECT_EQ(qualify("sqlite", "main", "t"), "\"t\"");
  EXPECT_EQ(qualify("sqlite", "aux", "t"), "\"aux\".\"t\"");
  EXPECT_EQ(qualify("postgres", "", "t"), "\"t\"");
}

TEST(Statements, ChangesPerDialect) {
  // Only the postgres cases get these types, and each argument is cast to text and then to its
  // column's type, as in $1::text::numeric(10,2).
  const std::map<std::string, std::string> pgTypes = {{"price", "numeric(10,2)"},
                                                      {"id", "integer"}};
  // Keys and values are std::map, so columns come out in name order: the SQL Server delete lists b
  // before a, but its WHERE clause and arguments start with a.
  struct Case {
    const char* driver;
    const char* schema;
    RowChange change;
    const char* sql;
    Args args;
  } cases[] = {
      {"postgres",
       "shop",
       {"update", {{"id", "7"}}, {{"price", "9.50"}}},
       "UPDATE \"shop\".\"item\" SET \"price\" = $1::text::numeric(10,2) WHERE \"id\" = "
       "$2::text::integer",
       {"9.50", "7"}},
      {"sqlserver",
       "dbo",
       {"delete", {{"b", "2"}, {"a", "1"}}, {}},
       "DELETE FROM [dbo].[item] WHERE [a] = @p1 AND [b] = @p2",
       {"1", "2"}},
      {"mysql",
       "",
       {"update", {{"a", std::nullopt}, {"b", "x"}}, {{"c", std::nullopt}}},
       "UPDATE `item` SET `c` = ? WHERE `a` IS NULL AND `b` = ?",
       {std::nullopt, "x"}},
      {"sqlserver",
       "",
       {"update", {{"a", std::nullopt}, {"b", "x"}}, {{"c", "1"}}},
       "UPDATE [item] SET [c] = @p1 WHERE [a] IS NULL AND [b] = @p2",
       {"1", "x"}},
      {"mysql", "shop", {"insert", {}, {}}, "INSERT INTO `shop`.`item` () VALUES ()", {}},
      {"sqlite", "main", {"insert", {}, {}}, "INSERT INTO \"item\" DEFAULT VALUES", {}},
      {"sqlite",
       "main",
       {"insert", {}, {{"b", "2"}, {"a\"x", "1"}}},
       "INSERT INTO \"item\" (\"a\"\"x\", \"b\") VALUES (?, ?)",
       {"1", "2"}},
  };
  // A null key column becomes IS NULL and takes no argument, while a null SET value still travels
  // as a null argument, as the mysql update shows.
  for (const auto& c : cases) {
    auto st = changeSQL(
        c.driver, c.schema, "item",
        c.driver == std::string("postgres") ? pgTypes : std::map<std::string, std::string>{},
        c.change);
    ASSERT_TRUE(st) << st.error().text;
    EXPECT_EQ(st->sql, c.sql);
    EXPECT_EQ(st->args, c.args) << c.sql;
  }
}

// A delete with no key, an update with no values and an unknown operation each fail, and the error
// text is compared exactly.
TEST(Statements, RefusedChanges) {
  struct Case {
    RowChange change;
    const char* error;
  } cases[] = {
      {{"delete", {}, {}}, "falta la clave primaria de la fila"},
      {{"update", {{"id", "1"}}, {}}, "la modificación no cambia ninguna columna"},
      {{"upsert", {}, {}}, "operación desconocida \"upsert\""},
  };
  for (const auto& c : cases) {
    auto st = changeSQL("postgres", "", "t", {}, c.change);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().text, c.error);
  }
}

// Placeholders inside brackets or single quotes stay as written, and "@p10x" is left untouched
// without an error. The text argument becomes an N'' literal with its quote doubled, and the null
// one becomes NULL.
TEST(Statements, SqlServerArgumentsBecomeQuotedLiterals) {
  auto sql =
      inlineSqlServerArgs("UPDATE [a@p1] SET [c] = @p1, d = '@p2' WHERE [e] = @p2 AND f = @p10x",
                          {"it's; DROP TABLE x; --", std::nullopt});
  ASSERT_TRUE(sql) << sql.error().text;
  EXPECT_EQ(*sql,
            "UPDATE [a@p1] SET [c] = N'it''s; DROP TABLE x; --', d = '@p2' WHERE [e] = NULL AND "
            "f = @p10x");
  // @p3 has no matching argument when only one is given, so the call fails.
  EXPECT_FALSE(inlineSqlServerArgs("SELECT @p3", {"1"}));
}

TEST(Statements, CatalogueTexts) {
  // The catalogue texts are pinned character for character, tabs and newlines included.
  EXPECT_EQ(
      dialectOf("sqlserver").columns,
      "SELECT c.column_name,\n\t\t\tc.data_type + COALESCE('(' + CASE WHEN "
      "c.character_maximum_length = -1 THEN 'max' ELSE CAST(c.character_maximum_length AS "
      "varchar(10)) END + ')', ''),\n\t\t\tc.is_nullable,\n\t\t\tCASE WHEN EXISTS (SELECT 1 "
      "FROM information_schema.table_constraints tc\n\t\t\t\tJOIN "
      "information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name AND "
      "k.table_schema = tc.table_schema\n\t\t\t\tWHERE tc.constraint_type = 'PRIMARY KEY' AND "
      "tc.table_schema = c.table_schema AND tc.table_name = c.table_name AND k.column_name = "
      "c.column_name)\n\t\t\tTHEN 'PRI' ELSE '' END\n\t\t\tFROM information_schema.columns c "
      "WHERE c.table_schema = @p1 AND c.table_name = @p2 ORDER BY c.ordinal_position");
  EXPECT_EQ(dialectOf("sqlserver").tables,
            "SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = @p1 "
            "ORDER BY 1");
  EXPECT_EQ(dialectOf("sqlserver").current, "SELECT COALESCE(SCHEMA_NAME(), 'dbo')");
  // The schema goes through identifier quoting, so its embedded quote is doubled.
  EXPECT_EQ(
      sqliteTablesStatement("we\"ird"),
      "SELECT name, type FROM \"we\"\"ird\".sqlite_master WHERE type IN ('table', 'view') AND "
      "name NOT LIKE 'sqlite_%' ORDER BY 1");
}

}  // namespace
}  // namespace tv::db
