/*
 * Builds the SQL text and bound arguments for single-row changes from the results grid. quoteIdent
 * and qualify apply each driver's identifier quoting. Builder collects arguments in order and
 * gives back placeholders in the driver's style, and changeSQL assembles the INSERT, UPDATE or
 * DELETE, adding a WHERE clause from the row's key. Arguments are appended in the order their
 * placeholders appear in the text, which the numbered and "?" placeholders depend on.
 */
#include "db/statements.hpp"

#include "base/text.hpp"

namespace tv::db {
namespace {

std::string quoted(std::string_view name, char open, char close) {
  std::string out(1, open);
  for (char c : name) {
    out += c;
    // Only the closing delimiter is doubled: "a\"b" becomes "\"a\"\"b\"", and for brackets "x]y"
    // becomes "[x]]y]".
    if (c == close) out += c;
  }
  out += close;
  return out;
}

class Builder {
 public:
  Builder(std::string_view driver, const std::map<std::string, std::string>& types)
      : driver_(driver), types_(types) {}

  // Adds the value as the next argument and gives its placeholder.
  std::string bind(const std::string& column, const std::optional<std::string>& value) {
    args_.push_back(value);
    // n is the 1-based position after the push, so the third bound value gets "@p3" or "$3".
    const std::string n = std::to_string(args_.size());
    if (driver_ == "sqlserver") return "@p" + n;
    if (driver_ == "postgres") {
      auto it = types_.find(column);
      // A postgres column with a known type gets its placeholder cast through text, so the second
      // argument for an integer column gives "$2::text::integer".
      if (it != types_.end() && !it->second.empty()) return "$" + n + "::text::" + it->second;
      return "$" + n;
    }
    // mysql, sqlite and any other driver use "?", matched to the arguments by position alone.
    return "?";
  }

  Result<std::string> where(const ValueMap& key) {
    // An empty key is refused, so an UPDATE or DELETE is never built without a WHERE clause.
    if (key.empty()) return fail("falta la clave primaria de la fila", Errc::invalid_argument);
    std::string out = " WHERE ";
    bool first = true;
    for (const auto& [column, value] : key) {
      if (!first) out += " AND ";
      first = false;
      out += quoteIdent(driver_, column);
      // A NULL key value is matched with IS NULL, because "= NULL" matches no row, and no argument
      // is bound for it.
      if (!value)
        out += " IS NULL";
      else
        out += " = " + bind(column, value);
    }
    return out;
  }

  Args takeArgs() { return std::move(args_); }

 private:
  std::string_view driver_;
  const std::map<std::string, std::string>& types_;
  Args args_;
};

}  // namespace

std::string quoteIdent(std::string_view driver, std::string_view name) {
  if (driver == "mysql") return quoted(name, '`', '`');
  if (driver == "sqlserver") return quoted(name, '[', ']');
  return quoted(name, '"', '"');
}

std::string qualify(std::string_view driver, std::string_view schema, std::string_view table) {
  // The schema is left out when it is empty, or when it is "main" under sqlite.
  if (schema.empty() || (driver == "sqlite" && schema == "main")) return quoteIdent(driver, table);
  return quoteIdent(driver, schema) + "." + quoteIdent(driver, table);
}

std::string_view operationName(std::string_view op) {
  if (op == "insert") return "insertar";
  if (op == "update") return "modificar";
  if (op == "delete") return "eliminar";
  // An unknown operation is returned unchanged.
  return op;
}

Result<Statement> changeSQL(std::string_view driver, std::string_view schema,
                            std::string_view table, const std::map<std::string, std::string>& types,
                            const RowChange& change) {
  const std::string target = qualify(driver, schema, table);
  Builder b(driver, types);
  Statement st;
  if (change.op == "delete") {
    st.sql = "DELETE FROM " + target + TV_TRY(b.where(change.key));
  } else if (change.op == "insert") {
    if (change.values.empty()) {
      // An insert with no values uses "() VALUES ()" for MySQL and "DEFAULT VALUES" for the other
      // drivers.
      st.sql = "INSERT INTO " + target +
               (driver == "mysql" ? std::string(" () VALUES ()") : std::string(" DEFAULT VALUES"));
    } else {
      std::string columns, marks;
      for (const auto& [column, value] : change.values) {
        if (!columns.empty()) columns += ", ", marks += ", ";
        columns += quoteIdent(driver, column);
        marks += b.bind(column, value);
      }
      st.sql = "INSERT INTO " + target + " (" + columns + ") VALUES (" + marks + ")";
    }
  } else if (change.op == "update") {
    if (change.values.empty())
      return fail("la modificación no cambia ninguna columna", Errc::invalid_argument);
    std::string sets;
    for (const auto& [column, value] : change.values) {
      if (!sets.empty()) sets += ", ";
      sets += quoteIdent(driver, column) + " = " + b.bind(column, value);
    }
    // The SET placeholders are bound before those of the WHERE clause, matching their order in the
    // text: with one value and one key column, SET gets $1 and WHERE gets $2.
    st.sql = "UPDATE " + target + " SET " + sets + TV_TRY(b.where(change.key));
  } else {
    return fail("operación desconocida " + quote(change.op), Errc::invalid_argument);
  }
  st.args = b.takeArgs();
  return st;
}

}  // namespace tv::db
