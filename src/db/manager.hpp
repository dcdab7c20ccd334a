#pragma once
// The open database sessions, one per connection id: a pool of connections per session, a
// dedicated console connection for the SQL console, catalogue queries, console queries with
// cancellation, and row changes applied in one transaction.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.hpp"
#include "db/catalogue.hpp"
#include "db/conn.hpp"
#include "db/connection.hpp"
#include "db/pool.hpp"
#include "db/statements.hpp"
#include "db/store.hpp"

namespace tv::db {

struct Session {
  Conn conn;  // the definition as it was when the session opened
  std::shared_ptr<Pool> db;
  std::mutex run;                // held for the whole of each console query
  std::optional<Lease> console;  // guarded by run
  std::mutex cmu;
  std::function<void()> cancel;  // guarded by cmu; set while a console query runs

  // Cancels a running console query, waits for it, and closes the connections.
  void close();
};

// Opens a pool for the definition (no connection is made yet).
Result<std::shared_ptr<Pool>> openDB(std::string_view password, const Conn& c);

class Manager {
 public:
  explicit Manager(Store& store);
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;
  ~Manager();

  // useStored: take the stored password of c.id instead of `password`.
  Status Test(const Conn& c, std::string_view password, bool useStored);
  Status Connect(const std::string& id);
  void Disconnect(const std::string& id);
  void CloseAll();
  std::vector<std::string> Connected();

  Result<db::Schemas> Schemas(const std::string& id);
  Result<std::vector<Table>> Tables(const std::string& id, const std::string& schema);
  Result<std::vector<Column>> Columns(const std::string& id, const std::string& schema,
                                      const std::string& table);

  Result<QueryResult> Query(const std::string& id, std::string_view sql, std::int64_t limit);
  bool Cancel(const std::string& id);

  Status Apply(const std::string& id, const std::string& schema, const std::string& table,
               const std::vector<RowChange>& changes);

 private:
  Result<std::shared_ptr<Session>> session(const std::string& id);

  Store& store_;
  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Session>> open_;
  std::jthread reaper_;
};

}  // namespace tv::db
