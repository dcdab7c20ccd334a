#pragma once
// Row changes from the results grid as parameterised INSERT, UPDATE and DELETE statements in
// each dialect. Names are quoted as identifiers and values always travel as arguments.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "base/json.hpp"
#include "db/connection.hpp"

namespace tv::db {

// Column name -> text value, or null for SQL NULL.
using ValueMap = std::map<std::string, std::optional<std::string>>;

struct RowChange {
  std::string op;  // "insert", "update" or "delete"
  ValueMap key;
  ValueMap values;

  static constexpr auto jsonFields() {
    using json::field;
    using json::Omit;
    return std::tuple{field("op", &RowChange::op), field("key", &RowChange::key, Omit::empty),
                      field("values", &RowChange::values, Omit::empty)};
  }
};

struct Statement {
  std::string sql;
  Args args;
};

std::string quoteIdent(std::string_view driver, std::string_view name);
std::string qualify(std::string_view driver, std::string_view schema, std::string_view table);

// The Spanish name of an operation, for messages.
std::string_view operationName(std::string_view op);

// types: column name -> declared type (PostgreSQL casts each argument to it); may be empty.
Result<Statement> changeSQL(std::string_view driver, std::string_view schema,
                            std::string_view table, const std::map<std::string, std::string>& types,
                            const RowChange& change);

}  // namespace tv::db
