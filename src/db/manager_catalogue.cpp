// Catalogue queries: on the session's pool, never behind a running console query.
#include "base/ascii.hpp"
#include "db/dialect.hpp"
#include "db/manager.hpp"
#include "db/pool_call.hpp"

namespace tv::db {
namespace {

// A NULL cell reads as an empty string.
std::string text(const Cell& c) {
  return c ? *c : std::string();
}

}  // namespace

Result<db::Schemas> Manager::Schemas(const std::string& id) {
  auto s = TV_TRY(session(id));
  const Dialect& d = dialectOf(s->conn.driver);
  // Each catalogue query goes through onPool on a pooled connection, not the console connection,
  // under the short time limit, and it is tried again once on a connection found broken.
  return onPool(*s->db, [&](Connection& c) -> Result<db::Schemas> {
    db::Schemas out;
    auto current = TV_TRY(c.select(d.current, {}));
    // A missing row or column for the current schema is an error instead of an empty name.
    if (current.empty() || current.front().empty())
      return fail("sin resultado para el esquema actual");
    out.current = text(current.front().front());
    auto rows = TV_TRY(c.select(d.schemas, {}));
    // names stays an empty optional when the schemas query returns no rows, and a list is created
    // only when at least one row came back; a row with no cells adds "".
    if (!rows.empty()) out.names.emplace();
    for (const auto& row : rows)
      out.names->push_back(row.empty() ? std::string() : text(row.front()));
    return out;
  });
}

Result<std::vector<Table>> Manager::Tables(const std::string& id, const std::string& schema) {
  auto s = TV_TRY(session(id));
  const std::string& driver = s->conn.driver;
  return onPool(*s->db, [&](Connection& c) -> Result<std::vector<Table>> {
    // For SQLite the statement itself is built from the schema name, while the other drivers pass
    // the schema as a bound argument.
    auto rows = driver == "sqlite" ? TV_TRY(c.select(sqliteTablesStatement(schema), {}))
                                   : TV_TRY(c.select(dialectOf(driver).tables, {schema}));
    std::vector<Table> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
      if (row.size() < 2) continue;
      // Rows with fewer than two cells are skipped, and a kind equal to "VIEW" in any letter case
      // gives "view", while any other kind gives "table".
      out.push_back({text(row[0]), equalFold(text(row[1]), "VIEW") ? "view" : "table"});
    }
    return out;
  });
}

Result<std::vector<Column>> Manager::Columns(const std::string& id, const std::string& schema,
                                             const std::string& table) {
  auto s = TV_TRY(session(id));
  const std::string& driver = s->conn.driver;
  // SQLite's columns statement takes the table first and then the schema, and the other drivers
  // take the reverse order.
  const Args args = driver == "sqlite" ? Args{table, schema} : Args{schema, table};
  return onPool(*s->db, [&](Connection& c) -> Result<std::vector<Column>> {
    auto rows = TV_TRY(c.select(dialectOf(driver).columns, args));
    std::vector<Column> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
      if (row.size() < 4) continue;
      // The third cell compared case-insensitively with "YES" gives the boolean, and the other
      // three are copied as text.
      out.push_back({text(row[0]), text(row[1]), equalFold(text(row[2]), "YES"), text(row[3])});
    }
    return out;
  });
}

}  // namespace tv::db
