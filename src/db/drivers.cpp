/*
 * Opens a connection with the client named by the data source. On failure it masks the password in
 * the error text before returning it, because client errors can quote the connection string.
 */
#include "db/drivers.hpp"

namespace tv::db {

Result<std::unique_ptr<Connection>> openConnection(const DataSource& ds) {
  Result<std::unique_ptr<Connection>> r;
  switch (ds.client) {
    case Client::mysql:
      r = openMysql(ds);
      break;
    case Client::postgres:
      r = openPostgres(ds);
      break;
    case Client::sqlserver:
      r = openSqlServer(ds);
      break;
    case Client::sqlite:
      r = openSqlite(ds);
      break;
  }
  if (!r) {
    Error e = r.error();
    e.text = redact(e.text, ds.password);
    return fail(std::move(e));
  }
  return r;
}

}  // namespace tv::db
