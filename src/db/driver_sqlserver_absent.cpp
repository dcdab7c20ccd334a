// Builds without the FreeTDS client (a Windows build whose cache lacks it) still run; only a
// SQL Server connection says what is missing.
#include "db/drivers.hpp"

namespace tv::db {

namespace {
constexpr const char* kAbsent =
    "SQL Server no está disponible en esta compilación (falta el cliente FreeTDS)";
}  // namespace

Status checkSqlServer(const DataSource&) {
  return fail(kAbsent);
}

Result<std::unique_ptr<Connection>> openSqlServer(const DataSource&) {
  return fail(kAbsent);
}

}  // namespace tv::db
