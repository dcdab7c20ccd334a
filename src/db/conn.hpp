#pragma once
// A stored database connection definition as the page sees it, and the rules every definition
// must satisfy before it is saved or opened.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::db {

struct Conn {
  std::string id;
  std::string name;
  std::string driver;  // "mysql", "postgres", "sqlserver" or "sqlite"
  std::string host;
  std::int64_t port = 0;
  std::string user;
  std::string database;
  std::string file;
  std::string params;
  bool hasPassword = false;
  std::string group;
  std::vector<std::string> schemas;

  static constexpr auto jsonFields() {
    using json::field;
    using json::Omit;
    return std::tuple{field("id", &Conn::id),
                      field("name", &Conn::name),
                      field("driver", &Conn::driver),
                      field("host", &Conn::host, Omit::empty),
                      field("port", &Conn::port, Omit::empty),
                      field("user", &Conn::user, Omit::empty),
                      field("database", &Conn::database, Omit::empty),
                      field("file", &Conn::file, Omit::empty),
                      field("params", &Conn::params, Omit::empty),
                      field("hasPassword", &Conn::hasPassword),
                      field("group", &Conn::group, Omit::empty),
                      field("schemas", &Conn::schemas, Omit::empty)};
  }
};

// Checks the name and the driver (and the file of an SQLite definition).
Status validate(const Conn& c);

}  // namespace tv::db
