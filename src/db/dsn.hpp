#pragma once
// How a stored definition becomes a connection description for its client: the data source
// name. Its text holds the password, so it never goes into an error, a log line or an event.
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "db/conn.hpp"
#include "db/params.hpp"

namespace tv::db {

enum class Client { mysql, postgres, sqlserver, sqlite };

struct DataSource {
  Client client = Client::sqlite;
  std::string text;     // the rendered data source name
  std::string host;     // "localhost" when the definition has none
  int port = 0;         // the driver's default when the definition has none
  std::string address;  // host:port, IPv6 hosts in brackets
  std::string user;
  std::string password;
  std::string database;
  std::string file;
  Params params;  // the user's parameters with the defaults the system adds
};

Result<DataSource> dsn(std::string_view password, const Conn& c);

int defaultPort(std::string_view driver);

// Client error texts may quote the connection string: the password is masked in them.
std::string redact(std::string text, std::string_view password);

}  // namespace tv::db
