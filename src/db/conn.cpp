#include "db/conn.hpp"

#include "base/text.hpp"

namespace tv::db {

std::string_view trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\v\f";
  auto b = s.find_first_not_of(space);
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(space);
  return s.substr(b, e - b + 1);
}

Status validate(const Conn& c) {
  if (trimSpace(c.name).empty())
    return fail("la conexión necesita un nombre", Errc::invalid_argument);
  if (c.driver == "mysql" || c.driver == "postgres" || c.driver == "sqlserver") return {};
  if (c.driver == "sqlite") {
    if (trimSpace(c.file).empty())
      return fail("indica el archivo de la base de datos SQLite", Errc::invalid_argument);
    // SQLite would open the file named by the part before the NUL.
    if (c.file.find('\0') != std::string::npos)
      return fail("el archivo " + quote(c.file) + " contiene el carácter NUL",
                  Errc::invalid_argument);
    return {};
  }
  return fail("tipo de base de datos desconocido: " + quote(c.driver), Errc::invalid_argument);
}

}  // namespace tv::db
