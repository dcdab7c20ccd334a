// Row changes from the results grid: all in one transaction on a pooled connection, each
// UPDATE and DELETE required to hit exactly one row.
#include "db/manager.hpp"

namespace tv::db {
namespace {

// Gives the statement that opens a transaction for each driver; postgres, sqlite and any other
// driver get plain "BEGIN".
std::string_view beginStatement(std::string_view driver) {
  if (driver == "mysql") return "START TRANSACTION";
  if (driver == "sqlserver") return "BEGIN TRANSACTION";
  return "BEGIN";
}

}  // namespace

Status Manager::Apply(const std::string& id, const std::string& schema, const std::string& table,
                      const std::vector<RowChange>& changes) {
  auto s = TV_TRY(session(id));
  const std::string& driver = s->conn.driver;
  std::map<std::string, std::string> types;
  // Only postgres fetches column types, which the statement builder uses to cast each placeholder
  // to its column's type.
  if (driver == "postgres")
    for (auto& c : TV_TRY(Columns(id, schema, table)))
      types[c.name] = c.type;

  auto lease = TV_TRY(s->db->acquire());
  Connection& c = *lease;
  TV_TRY(c.exec(beginStatement(driver), {}));
  // If ROLLBACK itself fails, the connection's transaction state is unknown, so the lease is
  // dropped and the connection closed instead of pooled.
  const auto rollback = [&] {
    if (!c.exec("ROLLBACK", {})) lease.drop();
  };

  const std::string total = std::to_string(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const RowChange& ch = changes[i];
    auto st = changeSQL(driver, schema, table, types, ch);
    if (!st) {
      rollback();
      return fail(st.error());
    }
    // This is a 1-based label for errors: the second of five updates reads "cambio 2 de 5
    // (modificar)".
    const std::string which = "cambio " + std::to_string(i + 1) + " de " + total + " (" +
                              std::string(operationName(ch.op)) + ")";
    auto n = c.exec(st->sql, st->args);
    if (!n) {
      rollback();
      return fail(n.error().wrap(which));
    }
    // An update or delete that hits 0 or 2 rows aborts the whole batch, while a negative count is
    // accepted as it stands.
    if ((ch.op == "update" || ch.op == "delete") && *n >= 0 && *n != 1) {
      rollback();
      return fail(
          which + " afectó " + std::to_string(*n) +
          " filas en lugar de 1: la fila cambió o ya no existe. No se aplicó ningún cambio");
    }
  }
  if (auto st = c.exec("COMMIT", {}); !st) {
    rollback();
    return fail(st.error());
  }
  return {};
}

}  // namespace tv::db
