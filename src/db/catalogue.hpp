#pragma once
// Records of the catalogue: schemas, tables and views, columns.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/json.hpp"

namespace tv::db {

struct Schemas {
  std::optional<std::vector<std::string>> names;
  std::string current;
  static constexpr auto jsonFields() {
    return std::tuple{json::field("names", &Schemas::names),
                      json::field("current", &Schemas::current)};
  }
};

struct Table {
  std::string name;
  std::string kind;  // "table" or "view"
  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &Table::name), json::field("kind", &Table::kind)};
  }
};

struct Column {
  std::string name;
  std::string type;
  bool nullable = false;
  std::string key;  // "PRI" for a primary-key column; MySQL may give "UNI" or "MUL"
  static constexpr auto jsonFields() {
    return std::tuple{json::field("name", &Column::name), json::field("type", &Column::type),
                      json::field("nullable", &Column::nullable),
                      json::field("key", &Column::key, json::Omit::empty)};
  }
};

}  // namespace tv::db
