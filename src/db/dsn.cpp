/*
 * Turns a stored definition and its password into a DataSource. It validates the definition,
 * parses the extra parameters and fills in default host, port and address. It then renders the
 * connection text for the chosen client and lets that client check its parameters. Errors from the
 * server drivers' checks are passed through redact.
 */
#include "db/dsn.hpp"

#include "base/text.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

// Empty only when both user and password are empty. A password with no user gives ":pw@", and both
// values are path-escaped.
std::string userInfo(const DataSource& ds) {
  if (ds.user.empty() && ds.password.empty()) return {};
  std::string out = pathEscape(ds.user);
  if (!ds.password.empty()) out += ":" + pathEscape(ds.password);
  return out + "@";
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  // Each search resumes past the inserted text, so a replacement that contains what is never
  // matched again.
  for (auto pos = text.find(what); pos != std::string::npos;
       pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
}

}  // namespace

int defaultPort(std::string_view driver) {
  if (driver == "mysql") return 3306;
  if (driver == "postgres") return 5432;
  if (driver == "sqlserver") return 1433;
  return 0;
}

// First masks the password inside ":...@" user info, in escaped and raw form. Passwords of three
// or more characters are then masked wherever they appear.
std::string redact(std::string text, std::string_view password) {
  if (password.empty()) return text;
  replaceAll(text, ":" + pathEscape(password) + "@", ":xxxxx@");
  replaceAll(text, ":" + std::string(password) + "@", ":xxxxx@");
  // Very short passwords would mask ordinary words; the forms above still catch them.
  if (password.size() >= 3) {
    replaceAll(text, pathEscape(password), "xxxxx");
    replaceAll(text, password, "xxxxx");
  }
  return text;
}

Result<DataSource> dsn(std::string_view password, const Conn& c) {
  TV_TRY(validate(c));
  auto params = Params::parse(c.params);
  if (!params)
    return fail(
        params.error().wrap("parámetros adicionales inválidos (usa clave=valor&clave2=valor2)"));
  DataSource ds;
  ds.params = std::move(*params);
  // A port of 0 falls back to the driver's default, which is 0 for sqlite.
  ds.port = c.port ? static_cast<int>(c.port) : defaultPort(c.driver);
  ds.host = c.host.empty() ? "localhost" : c.host;
  // Hosts containing a colon are bracketed: "::1" with port 1433 gives "[::1]:1433".
  ds.address = (ds.host.find(':') != std::string::npos ? "[" + ds.host + "]" : ds.host) + ":" +
               std::to_string(ds.port);
  ds.user = c.user;
  ds.password = std::string(password);
  ds.database = c.database;
  ds.file = c.file;

  if (c.driver == "mysql") {
    ds.client = Client::mysql;
    ds.text =
        ds.user + ":" + ds.password + "@tcp(" + ds.address + ")/" + ds.database + "?timeout=10s";
    if (!c.params.empty()) ds.text += "&" + c.params;
    if (auto st = checkMysql(ds); !st) return fail(Error(redact(st.error().text, password)));
  } else if (c.driver == "postgres") {
    ds.client = Client::postgres;
    if (!ds.params.has("connect_timeout")) ds.params.set("connect_timeout", "10");
    ds.text = "postgres://" + userInfo(ds) + ds.address + "/" + pathEscape(ds.database) + "?" +
              ds.params.encode();
    if (auto st = checkPostgres(ds); !st) return fail(Error(redact(st.error().text, password)));
  } else if (c.driver == "sqlserver") {
    ds.client = Client::sqlserver;
    // The definition's database is copied into the parameters, which are what readOptions reads. A
    // database parameter the user already set is left as it is.
    if (!ds.database.empty() && !ds.params.has("database")) ds.params.set("database", ds.database);
    if (!ds.params.has("dial timeout")) ds.params.set("dial timeout", "10");
    ds.text = "sqlserver://" + userInfo(ds) + ds.address + "?" + ds.params.encode();
    if (auto st = checkSqlServer(ds); !st) return fail(Error(redact(st.error().text, password)));
  } else if (c.driver == "sqlite") {
    ds.client = Client::sqlite;
    // The defaults apply only when the user gave no _pragma at all. Any user _pragma replaces both
    // of them.
    if (!ds.params.has("_pragma")) {
      ds.params.add("_pragma", "busy_timeout(5000)");
      ds.params.add("_pragma", "foreign_keys(1)");
    }
    ds.text = ds.file + "?" + ds.params.encode();
    TV_TRY(checkSqlite(ds));
  } else {
    return fail("tipo de base de datos desconocido: " + quote(c.driver));
  }
  return ds;
}

}  // namespace tv::db
