#pragma once
// The user's connection definitions: connections.json in the configuration folder, with each
// password protected for the current user, the links from SQL files to connections, and one
// console SQL file per connection in the consoles folder. Nothing is cached: every operation
// reads the file again and every change writes it again, under one mutex.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "db/conn.hpp"

namespace tv::db {

// A definition with its password in clear, for opening the connection.
struct Revealed {
  Conn conn;
  std::string password;
};

class Store {
 public:
  explicit Store(std::filesystem::path configDir);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::filesystem::path ConsolesDir() const;
  Result<std::vector<Conn>> List();
  Result<Revealed> Get(std::string_view id);
  // keep: leave the stored password as it is (the password argument is then ignored).
  Result<Conn> Save(const Conn& c, std::string_view password, bool keep);
  Status SetView(std::string_view id, std::string_view group, std::vector<std::string> schemas);
  Status Delete(std::string_view id);
  std::string FileConn(std::string_view path);
  Status SetFileConn(std::string_view path, std::string_view id);
  Result<std::string> Console(std::string_view id);

 private:
  std::filesystem::path dir_;
  std::mutex mu_;
};

// The name of the console file for a connection name: characters that file systems refuse
// become "_", surrounding spaces and dots go, and device names get a "_".
std::string consoleBaseName(std::string_view connectionName);

}  // namespace tv::db
