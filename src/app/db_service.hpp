#pragma once
// The database client: stored connections, sessions, catalogue, console queries and row
// changes. Unavailable until open() names the configuration folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/catalogue.hpp"
#include "db/manager.hpp"
#include "db/store.hpp"

namespace tv::app {

class DbService {
 public:
  // Opens the connection store in the configuration folder, with its session manager.
  void open(const std::filesystem::path& configDir);
  // Closes every session: the application is shutting down.
  void close();

  void bind(Catalogue& c);

  Result<std::vector<db::Conn>> DBConnections();
  Result<db::Conn> DBSaveConnection(const db::Conn& conn, const std::string& password, bool keep);
  Status DBSetConnectionView(const std::string& id, const std::string& group,
                             const std::vector<std::string>& schemas);
  Status DBDeleteConnection(const std::string& id);
  Result<std::string> DBConsole(const std::string& id);
  std::string DBFileConnection(const std::string& path);
  Status DBSetFileConnection(const std::string& path, const std::string& id);
  Status DBTest(const db::Conn& conn, const std::string& password, bool useStored);
  Status DBConnect(const std::string& id);
  void DBDisconnect(const std::string& id);
  std::vector<std::string> DBConnected();
  Result<db::Schemas> DBSchemas(const std::string& id);
  Result<std::vector<db::Table>> DBTables(const std::string& id, const std::string& schema);
  Result<std::vector<db::Column>> DBColumns(const std::string& id, const std::string& schema,
                                            const std::string& table);
  Result<db::QueryResult> DBQuery(const std::string& id, const std::string& sql,
                                  std::int64_t limit);
  bool DBCancel(const std::string& id);
  Status DBApplyChanges(const std::string& id, const std::string& schema, const std::string& table,
                        const std::vector<db::RowChange>& changes);

 private:
  // The manager refers to the store, so it is declared after it.
  std::unique_ptr<db::Store> store_;
  std::unique_ptr<db::Manager> manager_;
};

}  // namespace tv::app
