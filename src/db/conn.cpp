/*
 * Checks a connection definition. The name must not be blank after trimming, and the driver must
 * be one of four known names; only SQLite also needs a non-blank file path with no NUL character.
 * Every failure uses invalid_argument with a Spanish message.
 */
#include "db/conn.hpp"

#include "base/ascii.hpp"
#include "base/text.hpp"

namespace tv::db {

Status validate(const Conn& c) {
  if (trim(c.name).empty()) return fail("la conexión necesita un nombre", Errc::invalid_argument);
  if (c.driver == "mysql" || c.driver == "postgres" || c.driver == "sqlserver") return {};
  if (c.driver == "sqlite") {
    if (trim(c.file).empty())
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
