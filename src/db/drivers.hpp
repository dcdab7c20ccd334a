#pragma once
// The native client behind each driver name.
#include <memory>

#include "base/error.hpp"
#include "db/connection.hpp"
#include "db/dsn.hpp"

namespace tv::db {

// Each client reads the user's parameters in its own vocabulary; these report a parameter it
// does not understand before any network activity.
Status checkMysql(const DataSource& ds);
Status checkPostgres(const DataSource& ds);
Status checkSqlServer(const DataSource& ds);
Status checkSqlite(const DataSource& ds);

Result<std::unique_ptr<Connection>> openMysql(const DataSource& ds);
Result<std::unique_ptr<Connection>> openPostgres(const DataSource& ds);
Result<std::unique_ptr<Connection>> openSqlServer(const DataSource& ds);
Result<std::unique_ptr<Connection>> openSqlite(const DataSource& ds);

Result<std::unique_ptr<Connection>> openConnection(const DataSource& ds);

// SQL Server statements travel with their arguments written in as Unicode literals: every
// @pN outside quoted names and strings becomes N'value' (quotes doubled) or NULL.
Result<std::string> inlineSqlServerArgs(std::string_view sql, const Args& args);

}  // namespace tv::db
