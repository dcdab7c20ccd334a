/*
 * Tests that dsn turns a definition and a password into each driver's connection text, checking
 * the defaults, the percent-encoding and how extra parameters merge with the defaults. It also
 * checks that malformed parameters, unknown parameters and unknown drivers fail with an exact
 * message, and that neither a failing definition's error nor redact reveals the password. The
 * helper def builds a minimal definition, giving only sqlite a file path.
 */
#include "db/dsn.hpp"

#include <gtest/gtest.h>

namespace tv::db {
namespace {

Conn def(std::string driver, std::string params = "") {
  Conn c;
  c.name = "n";
  c.driver = std::move(driver);
  c.params = std::move(params);
  if (c.driver == "sqlite") c.file = "/tmp/x.db";
  return c;
}

TEST(Dsn, TextPerDriver) {
  Conn pg = def("postgres");
  auto ds = dsn("", pg);
  ASSERT_TRUE(ds) << ds.error().text;
  // With no host, port or user set, the expected postgres text falls back to localhost:5432 and
  // carries a connect_timeout of 10.
  EXPECT_EQ(ds->text, "postgres://localhost:5432/?connect_timeout=10");

  pg.host = "::1";
  pg.user = "ana";
  pg.database = "shop";
  pg.params = "sslmode=disable&connect_timeout=3";
  // The password holds '@', ':' and '/', which would break the URI unescaped, so the expectation
  // shows "p@ss:w/rd" encoded as "p%40ss%3Aw%2Frd".
  ds = dsn("p@ss:w/rd", pg);
  ASSERT_TRUE(ds) << ds.error().text;
  EXPECT_EQ(ds->address, "[::1]:5432");
  // The caller's connect_timeout=3 replaces the default 10, and the parameters come out in key
  // order, with connect_timeout before sslmode.
  EXPECT_EQ(ds->text,
            "postgres://ana:p%40ss%3Aw%2Frd@[::1]:5432/shop?connect_timeout=3&sslmode=disable");

  Conn my = def("mysql", "parseTime=true");
  my.user = "root";
  my.port = 3307;
  ds = dsn("pw", my);
  ASSERT_TRUE(ds) << ds.error().text;
  EXPECT_EQ(ds->text, "root:pw@tcp(localhost:3307)/?timeout=10s&parseTime=true");

  Conn ms = def("sqlserver", "database=other&encrypt=disable");
  ms.database = "main";
  ms.user = "sa";
  ds = dsn("pw", ms);
  ASSERT_TRUE(ds) << ds.error().text;
  // The database given in params ("other") wins over the definition's "main", and the key "dial
  // timeout" appears with its space encoded as "+".
  EXPECT_EQ(ds->text,
            "sqlserver://sa:pw@localhost:1433?database=other&dial+timeout=10&encrypt=disable");
  ms.params = "";
  // With no params the database comes from the definition, and an empty password leaves no ":"
  // after the user.
  EXPECT_EQ(dsn("", ms)->text, "sqlserver://sa@localhost:1433?database=main&dial+timeout=10");

  EXPECT_EQ(dsn("", def("sqlite"))->text,
            "/tmp/x.db?_pragma=busy_timeout%285000%29&_pragma=foreign_keys%281%29");
  EXPECT_EQ(dsn("", def("sqlite", "_pragma=journal_mode(WAL)"))->text,
            "/tmp/x.db?_pragma=journal_mode%28WAL%29");
}

TEST(Dsn, RejectsBadDefinitionsBeforeAnyNetworkActivity) {
  struct Case {
    Conn conn;
    const char* error;
  } cases[] = {
      {def("postgres", "a=%zz"),
       "parámetros adicionales inválidos (usa clave=valor&clave2=valor2): invalid URL escape "
       "\"%zz\""},
      {def("postgres", "bogus=1"), "invalid URI query parameter: \"bogus\""},
      {def("mysql", "timeout=soon"), "time: invalid duration \"soon\""},
      {def("mysql", "wat=1"), "parámetro desconocido para MySQL: \"wat\""},
      {def("sqlserver", "wat=1"), "parámetro desconocido para SQL Server: \"wat\""},
      {def("sqlite", "_pragma=foreign_keys(1)%3Bdrop+table+x"),
       "pragma inválido: \"foreign_keys(1);drop table x\""},
      {def("oracle"), "tipo de base de datos desconocido: \"oracle\""},
  };
  for (const auto& c : cases) {
    auto ds = dsn("pw", c.conn);
    // The params are streamed with the failure so the failing case can be identified.
    ASSERT_FALSE(ds) << c.conn.params;
    EXPECT_EQ(ds.error().text, c.error);
  }
}

TEST(Dsn, ClientErrorsNeverShowThePassword) {
  Conn pg = def("postgres");
  pg.host = "[";  // an unterminated address: libpq quotes the whole URI
  pg.user = "u";
  auto ds = dsn("s3cr3t!", pg);
  ASSERT_FALSE(ds);
  // The error may quote the whole URI, so the test searches it for the password in plain form.
  EXPECT_EQ(ds.error().text.find("s3cr3t"), std::string::npos) << ds.error().text;
  // Both the raw password and its percent-encoded form "s3cr3t%21" are replaced by "xxxxx".
  EXPECT_EQ(redact("x u:s3cr3t%21@h y s3cr3t!", "s3cr3t!"), "x u:xxxxx@h y xxxxx");
}

}  // namespace
}  // namespace tv::db
