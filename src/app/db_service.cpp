// Bound operations of the database client: stored connections, sessions, catalogue, console
// queries and row changes.
#include "app/db_service.hpp"

namespace tv::app {
namespace {

// Error returned by every store or session operation while open() has not run, that is while
// store_ and manager_ are still null.
Error unavailable() {
  return Error("el cliente de bases de datos no está disponible");
}

}  // namespace

// The manager is handed the store by reference, so the store has to exist first. Both pointers are
// set together, so a non-null store_ always comes with a non-null manager_.
void DbService::open(const std::filesystem::path& configDir) {
  store_ = std::make_unique<db::Store>(configDir);
  manager_ = std::make_unique<db::Manager>(*store_);
}

// Does nothing before open(). It ends the sessions but keeps the store and manager objects.
void DbService::close() {
  if (manager_) manager_->CloseAll();
}

// The brace lists pick out argument positions. Across the services, every listed position holds a
// path or a folder, here the file path at position 0.
void DbService::bind(Catalogue& c) {
  c.add("DBConnections", *this, &DbService::DBConnections);
  c.add("DBSaveConnection", *this, &DbService::DBSaveConnection);
  c.add("DBSetConnectionView", *this, &DbService::DBSetConnectionView);
  c.add("DBDeleteConnection", *this, &DbService::DBDeleteConnection);
  c.add("DBConsole", *this, &DbService::DBConsole);
  c.add("DBFileConnection", *this, &DbService::DBFileConnection, {0});
  c.add("DBSetFileConnection", *this, &DbService::DBSetFileConnection, {0});
  c.add("DBTest", *this, &DbService::DBTest);
  c.add("DBConnect", *this, &DbService::DBConnect);
  c.add("DBDisconnect", *this, &DbService::DBDisconnect);
  c.add("DBConnected", *this, &DbService::DBConnected);
  c.add("DBSchemas", *this, &DbService::DBSchemas);
  c.add("DBTables", *this, &DbService::DBTables);
  c.add("DBColumns", *this, &DbService::DBColumns);
  c.add("DBQuery", *this, &DbService::DBQuery);
  c.add("DBCancel", *this, &DbService::DBCancel);
  c.add("DBApplyChanges", *this, &DbService::DBApplyChanges);
}

// Operations on stored connections check store_, and operations on sessions check manager_; open()
// sets both at once.
Result<std::vector<db::Conn>> DbService::DBConnections() {
  if (!store_) return fail(unavailable());
  return store_->List();
}

// TV_TRY returns the save error before anything is disconnected. manager_ needs no check here,
// because it exists whenever store_ does.
Result<db::Conn> DbService::DBSaveConnection(const db::Conn& conn, const std::string& password,
                                             bool keep) {
  if (!store_) return fail(unavailable());
  auto saved = TV_TRY(store_->Save(conn, password, keep));
  // The next use connects with the new settings.
  manager_->Disconnect(saved.id);
  return saved;
}

Status DbService::DBSetConnectionView(const std::string& id, const std::string& group,
                                      const std::vector<std::string>& schemas) {
  if (!store_) return fail(unavailable());
  return store_->SetView(id, group, schemas);
}

// The session is closed first, and it stays closed even if the delete then fails, so no open
// session outlives its stored connection.
Status DbService::DBDeleteConnection(const std::string& id) {
  if (!store_) return fail(unavailable());
  manager_->Disconnect(id);
  return store_->Delete(id);
}

Result<std::string> DbService::DBConsole(const std::string& id) {
  if (!store_) return fail(unavailable());
  return store_->Console(id);
}

// Without a store this gives an empty string rather than an error, so the caller cannot tell it
// apart from a file with no connection bound to it.
std::string DbService::DBFileConnection(const std::string& path) {
  return store_ ? store_->FileConn(path) : std::string();
}

Status DbService::DBSetFileConnection(const std::string& path, const std::string& id) {
  if (!store_) return fail(unavailable());
  return store_->SetFileConn(path, id);
}

Status DbService::DBTest(const db::Conn& conn, const std::string& password, bool useStored) {
  if (!manager_) return fail(unavailable());
  return manager_->Test(conn, password, useStored);
}

Status DbService::DBConnect(const std::string& id) {
  if (!manager_) return fail(unavailable());
  return manager_->Connect(id);
}

// Without a manager this does nothing and reports nothing.
void DbService::DBDisconnect(const std::string& id) {
  if (manager_) manager_->Disconnect(id);
}

// An empty list without a manager, the same as having no open session.
std::vector<std::string> DbService::DBConnected() {
  return manager_ ? manager_->Connected() : std::vector<std::string>{};
}

Result<db::Schemas> DbService::DBSchemas(const std::string& id) {
  if (!manager_) return fail(unavailable());
  return manager_->Schemas(id);
}

Result<std::vector<db::Table>> DbService::DBTables(const std::string& id,
                                                   const std::string& schema) {
  if (!manager_) return fail(unavailable());
  return manager_->Tables(id, schema);
}

Result<std::vector<db::Column>> DbService::DBColumns(const std::string& id,
                                                     const std::string& schema,
                                                     const std::string& table) {
  if (!manager_) return fail(unavailable());
  return manager_->Columns(id, schema, table);
}

// The row limit is passed to the manager unchanged; any cap is applied there.
Result<db::QueryResult> DbService::DBQuery(const std::string& id, const std::string& sql,
                                           std::int64_t limit) {
  if (!manager_) return fail(unavailable());
  return manager_->Query(id, sql, limit);
}

// The && short-circuits: false without a manager, otherwise whatever the manager's Cancel reports.
bool DbService::DBCancel(const std::string& id) {
  return manager_ && manager_->Cancel(id);
}

// The changes go in one call for one table, identified by id, schema and table name.
Status DbService::DBApplyChanges(const std::string& id, const std::string& schema,
                                 const std::string& table,
                                 const std::vector<db::RowChange>& changes) {
  if (!manager_) return fail(unavailable());
  return manager_->Apply(id, schema, table, changes);
}

}  // namespace tv::app
