#pragma once
// The catalogue statements of each SQL dialect: schemas, current schema, tables and views of a
// schema, columns of a table.
#include <string>
#include <string_view>

namespace tv::db {

struct Dialect {
  std::string schemas;
  std::string current;
  // For SQLite a pattern whose %s takes the quoted schema; elsewhere a statement taking the
  // schema as its argument.
  std::string tables;
  std::string columns;
};

// The dialect of a driver name; SQLite's for an unknown name.
const Dialect& dialectOf(std::string_view driver);

// SQLite's table listing for one schema.
std::string sqliteTablesStatement(std::string_view schema);

}  // namespace tv::db
