/*
 * Builds, once on first use, a map of per-driver catalogue statements: schema list, current
 * schema, tables and views of a schema, and the columns of a table with type, nullability and
 * primary-key flag. Each driver uses its own placeholder style (?, $1, @p1). The SQLite tables
 * statement is a pattern expanded by sqliteTablesStatement.
 */
#include "db/dialect.hpp"

#include <map>

#include "db/statements.hpp"

namespace tv::db {
namespace {

// Statement lines are joined with a line feed and three tabs; continuation lines with four.
constexpr std::string_view kLine = "\n\t\t\t";
constexpr std::string_view kDeeper = "\n\t\t\t\t";

// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, Dialect, std::less<>> buildDialects() {
  std::map<std::string, Dialect, std::less<>> d;
  // The fields are positional, in this order: schema list, current schema, tables of a schema,
  // columns of a table.
  d["mysql"] = Dialect{
      "SELECT schema_name FROM information_schema.schemata ORDER BY 1",
      "SELECT COALESCE(DATABASE(), '')",
      "SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = ? ORDER "
      "BY 1",
      std::string("SELECT column_name, column_type, is_nullable, column_key FROM "
                  "information_schema.columns") +
          std::string(kLine) +
          "WHERE table_schema = ? AND table_name = ? ORDER BY ordinal_position",
  };
  // Postgres hides pg_ schemas and information_schema and counts materialized views as views. A
  // column is marked PRI when it appears in the table's primary index.
  d["postgres"] = Dialect{
      "SELECT nspname FROM pg_namespace WHERE nspname !~ '^pg_' AND nspname <> "
      "'information_schema' ORDER BY 1",
      "SELECT COALESCE(current_schema(), 'public')",
      std::string("SELECT c.relname, CASE c.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'VIEW' ELSE "
                  "'TABLE' END") +
          std::string(kLine) + "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace" +
          std::string(kLine) +
          "WHERE n.nspname = $1 AND c.relkind IN ('r', 'p', 'v', 'm', 'f') ORDER BY 1",
      std::string("SELECT a.attname, format_type(a.atttypid, a.atttypmod), CASE WHEN a.attnotnull "
                  "THEN 'NO' ELSE 'YES' END,") +
          std::string(kLine) +
          "CASE WHEN EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
          "AND a.attnum = ANY(i.indkey)) THEN 'PRI' ELSE '' END" +
          std::string(kLine) +
          "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid "
          "= c.relnamespace" +
          std::string(kLine) +
          "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped ORDER "
          "BY a.attnum",
  };
  // SQL Server appends the maximum length in parentheses, writing max for -1. When the length is
  // NULL, the concatenation yields NULL and COALESCE drops the parentheses.
  d["sqlserver"] = Dialect{
      "SELECT DISTINCT table_schema FROM information_schema.tables ORDER BY 1",
      "SELECT COALESCE(SCHEMA_NAME(), 'dbo')",
      "SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = @p1 "
      "ORDER BY 1",
      std::string("SELECT c.column_name,") + std::string(kLine) +
          "c.data_type + COALESCE('(' + CASE WHEN c.character_maximum_length = -1 THEN 'max' ELSE "
          "CAST(c.character_maximum_length AS varchar(10)) END + ')', '')," +
          std::string(kLine) + "c.is_nullable," + std::string(kLine) +
          "CASE WHEN EXISTS (SELECT 1 FROM information_schema.table_constraints tc" +
          std::string(kDeeper) +
          "JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
          "AND k.table_schema = tc.table_schema" +
          std::string(kDeeper) +
          "WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = c.table_schema AND "
          "tc.table_name = c.table_name AND k.column_name = c.column_name)" +
          std::string(kLine) + "THEN 'PRI' ELSE '' END" + std::string(kLine) +
          "FROM information_schema.columns c WHERE c.table_schema = @p1 AND c.table_name = @p2 "
          "ORDER BY c.ordinal_position",
  };
  // Attached databases are listed in attach order. A primary-key column is reported as not
  // nullable even without NOT NULL, and %% expands to the % of the sqlite_ pattern.
  d["sqlite"] = Dialect{
      "SELECT name FROM pragma_database_list ORDER BY seq",
      "SELECT 'main'",
      "SELECT name, type FROM %s.sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
      "'sqlite_%%' ORDER BY 1",
      std::string("SELECT name, type, CASE WHEN \"notnull\" = 1 OR pk > 0 THEN 'NO' ELSE 'YES' "
                  "END, CASE WHEN pk > 0 THEN 'PRI' ELSE '' END") +
          std::string(kLine) + "FROM pragma_table_info(?, ?) ORDER BY cid",
  };
  return d;
}

}  // namespace

// An unknown driver falls back to the SQLite dialect rather than failing.
const Dialect& dialectOf(std::string_view driver) {
  static const auto dialects = buildDialects();
  auto it = dialects.find(driver);
  return it == dialects.end() ? dialects.find("sqlite")->second : it->second;
}

std::string sqliteTablesStatement(std::string_view schema) {
  const std::string& pattern = dialectOf("sqlite").tables;
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // %s inserts the schema quoted as an SQLite identifier and %% inserts one percent sign. Any
    // other character after % is dropped together with the %, and a lone final % is copied as it
    // is.
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's') out += quoteIdent("sqlite", schema);
      if (pattern[i + 1] == '%') out += '%';
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace tv::db
