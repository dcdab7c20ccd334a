// Bound operations of the database client: stored connections, sessions, catalogue, console
// queries and row changes.
#include "app/app.hpp"

namespace tv::app {
namespace {

// The error every operation below returns when openDatabase was never called.
Error unavailable() {
  return Error("el cliente de bases de datos no está disponible");
}

}  // namespace

// The manager is built over the store just created, so the store has to come first; calling this
// again replaces both.
void App::openDatabase(const std::filesystem::path& configDir) {
  dbStore_ = std::make_unique<db::Store>(configDir);
  dbManager_ = std::make_unique<db::Manager>(*dbStore_);
}

// Operations on stored connections check dbStore_ and session operations check dbManager_;
// openDatabase sets the two together.
Result<std::vector<db::Conn>> App::DBConnections() {
  if (!dbStore_) return fail(unavailable());
  return dbStore_->List();
}

Result<db::Conn> App::DBSaveConnection(const db::Conn& conn, const std::string& password,
                                       bool keep) {
  if (!dbStore_) return fail(unavailable());
  auto saved = TV_TRY(dbStore_->Save(conn, password, keep));
  // The next use connects with the new settings.
  dbManager_->Disconnect(saved.id);
  // Returns the saved record, whose id is assigned on save when the connection was sent with an
  // empty id.
  return saved;
}

Status App::DBSetConnectionView(const std::string& id, const std::string& group,
                                const std::vector<std::string>& schemas) {
  if (!dbStore_) return fail(unavailable());
  return dbStore_->SetView(id, group, schemas);
}

Status App::DBDeleteConnection(const std::string& id) {
  if (!dbStore_) return fail(unavailable());
  // The session is closed before the record is deleted, so no open session is left behind for the
  // id.
  dbManager_->Disconnect(id);
  return dbStore_->Delete(id);
}

Result<std::string> App::DBConsole(const std::string& id) {
  if (!dbStore_) return fail(unavailable());
  return dbStore_->Console(id);
}

// Without a store this returns an empty string instead of failing.
std::string App::DBFileConnection(const std::string& path) {
  return dbStore_ ? dbStore_->FileConn(path) : std::string();
}

Status App::DBSetFileConnection(const std::string& path, const std::string& id) {
  if (!dbStore_) return fail(unavailable());
  return dbStore_->SetFileConn(path, id);
}

Status App::DBTest(const db::Conn& conn, const std::string& password, bool useStored) {
  if (!dbManager_) return fail(unavailable());
  return dbManager_->Test(conn, password, useStored);
}

Status App::DBConnect(const std::string& id) {
  if (!dbManager_) return fail(unavailable());
  return dbManager_->Connect(id);
}

// Does nothing without a manager; DBConnected then gives an empty list and DBCancel false.
void App::DBDisconnect(const std::string& id) {
  if (dbManager_) dbManager_->Disconnect(id);
}

std::vector<std::string> App::DBConnected() {
  return dbManager_ ? dbManager_->Connected() : std::vector<std::string>{};
}

Result<db::Schemas> App::DBSchemas(const std::string& id) {
  if (!dbManager_) return fail(unavailable());
  return dbManager_->Schemas(id);
}

Result<std::vector<db::Table>> App::DBTables(const std::string& id, const std::string& schema) {
  if (!dbManager_) return fail(unavailable());
  return dbManager_->Tables(id, schema);
}

Result<std::vector<db::Column>> App::DBColumns(const std::string& id, const std::string& schema,
                                               const std::string& table) {
  if (!dbManager_) return fail(unavailable());
  return dbManager_->Columns(id, schema, table);
}

Result<db::QueryResult> App::DBQuery(const std::string& id, const std::string& sql,
                                     std::int64_t limit) {
  if (!dbManager_) return fail(unavailable());
  // The row limit goes to the manager unchanged.
  return dbManager_->Query(id, sql, limit);
}

// False both when there is no manager and when Cancel returns false.
bool App::DBCancel(const std::string& id) {
  return dbManager_ && dbManager_->Cancel(id);
}

Status App::DBApplyChanges(const std::string& id, const std::string& schema,
                           const std::string& table, const std::vector<db::RowChange>& changes) {
  if (!dbManager_) return fail(unavailable());
  // All changes for one table go to the manager in a single call.
  return dbManager_->Apply(id, schema, table, changes);
}

}  // namespace tv::app
