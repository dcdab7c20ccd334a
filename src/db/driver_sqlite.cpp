// SQLite, in process.
#include <sqlite3.h>

#include <re2/re2.h>

#include "base/ascii.hpp"
#include "base/text.hpp"
#include "db/cell.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

struct Options {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  std::vector<std::string> pragmas;
};

Result<Options> readOptions(const DataSource& ds) {
  // A pragma is a name with an optional argument in parentheses: nothing that could end the
  // statement and start another one.
  static const RE2 pragma(R"([A-Za-z_][A-Za-z0-9_]*(\([A-Za-z0-9_ .'+-]*\))?)");
  Options o;
  for (const auto& [key, value] : ds.params.pairs()) {
    // _pragma may appear many times; each value must match the pattern in full before it is
    // stored.
    if (key == "_pragma") {
      if (!RE2::FullMatch(value, pragma)) return fail("pragma inválido: " + quote(value));
      o.pragmas.push_back(value);
    } else if (key == "mode") {
      // ro, rw and rwc map to read-only, read-write, and read-write with creation; any other value
      // fails.
      if (value == "ro")
        o.flags = SQLITE_OPEN_READONLY;
      else if (value == "rw")
        o.flags = SQLITE_OPEN_READWRITE;
      else if (value == "rwc")
        o.flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      else
        return fail("modo de apertura inválido: " + quote(value));
    } else {
      return fail("parámetro desconocido para SQLite: " + quote(key));
    }
  }
  return o;
}

struct StmtCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  ~SqliteConnection() override { sqlite3_close_v2(db_); }

  // Without rows, every statement of the text runs in turn; with rows, only the first statement is
  // prepared and the rest of the text is ignored.
  Result<QueryResult> run(std::string_view sql, bool rows, std::int64_t limit) override {
    QueryResult r;
    if (!rows) {
      r.affected = 0;
      const char* rest = sql.data();
      const char* end = sql.data() + sql.size();
      while (rest < end) {
        // prepare moves rest past the statement it compiled; a null statement means only white
        // space and comments remain.
        auto st = TV_TRY(prepare(std::string_view(rest, end - rest), &rest));
        if (!st) break;
        const auto before = sqlite3_total_changes64(db_);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return fail(error());
        // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or DELETE, so it is read
        // only when the total moved, so that a later SELECT does not repeat an earlier statement's
        // count; the last changing statement's count wins.
        if (sqlite3_total_changes64(db_) != before) r.affected = sqlite3_changes64(db_);
      }
      return r;
    }
    auto st = TV_TRY(prepare(sql, nullptr));
    r.columns.emplace();
    r.types.emplace();
    r.rows.emplace();
    // Text with no statement gives a result with no columns and no rows.
    if (!st) return r;
    const int n = sqlite3_column_count(st.get());
    for (int i = 0; i < n; ++i) {
      r.columns->push_back(sqlite3_column_name(st.get(), i));
      const char* declared = sqlite3_column_decltype(st.get(), i);
      // Declared types are upper-cased; an expression column has none and gets an empty string.
      r.types->push_back(upperAscii(declared ? declared : ""));
    }
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      // A limit of zero or less means no limit; the statement is dropped as soon as a row beyond
      // the limit appears, so nothing past it is read.
      if (limit > 0 && static_cast<std::int64_t>(r.rows->size()) >= limit) {
        r.truncated = true;
        return r;
      }
      std::vector<Cell> row;
      row.reserve(n);
      for (int i = 0; i < n; ++i)
        row.push_back(cell(st.get(), i));
      r.rows->push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return fail(error());
    return r;
  }

  // Every column is read as text, whatever its stored type, with NULL as an empty Cell.
  Result<TextRows> select(std::string_view sql, const Args& args) override {
    auto st = TV_TRY(bound(sql, args));
    TextRows rows;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
      const int n = sqlite3_column_count(st.get());
      std::vector<Cell> row;
      for (int i = 0; i < n; ++i) {
        const auto* text = sqlite3_column_text(st.get(), i);
        if (!text)
          row.emplace_back();
        else
          row.emplace_back(
              std::string(reinterpret_cast<const char*>(text),
                          static_cast<std::size_t>(sqlite3_column_bytes(st.get(), i))));
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return fail(error());
    return rows;
  }

  Result<std::int64_t> exec(std::string_view sql, const Args& args) override {
    auto st = TV_TRY(bound(sql, args));
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return fail(error());
    // Rows changed by this statement alone.
    return sqlite3_changes64(db_);
  }

  Status ping() override {
    // A cheap read of the schema table that fails if the database cannot be read.
    TV_TRY(select("SELECT count(*) FROM sqlite_master", {}));
    return {};
  }

  // Makes a running step return SQLITE_INTERRUPT, which error() reports as cancelled.
  void cancel() override { sqlite3_interrupt(db_); }
  bool broken() const override { return false; }

 private:
  Error error() const {
    const int code = sqlite3_errcode(db_);
    return Error(sqlite3_errmsg(db_), code == SQLITE_INTERRUPT ? Errc::cancelled : Errc::other);
  }

  // A null statement when the text holds only white space and comments.
  Result<Stmt> prepare(std::string_view sql, const char** tail) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, tail) != SQLITE_OK)
      return fail(error());
    return Stmt(raw);
  }

  // Prepares the first statement and binds the arguments as UTF-8 text, with an empty argument as
  // NULL; an empty text fails.
  Result<Stmt> bound(std::string_view sql, const Args& args) {
    auto st = TV_TRY(prepare(sql, nullptr));
    if (!st) return fail("sentencia vacía");
    for (std::size_t i = 0; i < args.size(); ++i) {
      // SQLite parameters are numbered from 1.
      const int at = static_cast<int>(i + 1);
      // SQLITE_TRANSIENT makes SQLite copy each value, so the arguments need not outlive the
      // binding.
      const int rc = args[i] ? sqlite3_bind_text64(st.get(), at, args[i]->data(), args[i]->size(),
                                                   SQLITE_TRANSIENT, SQLITE_UTF8)
                             : sqlite3_bind_null(st.get(), at);
      if (rc != SQLITE_OK) return fail(error());
    }
    return st;
  }

  // Converts a value by its stored type: integers in decimal, floats through formatFloat, blobs as
  // bytes, everything else as text.
  static Cell cell(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_NULL:
        return std::nullopt;
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(st, i));
      case SQLITE_FLOAT:
        return formatFloat(64, sqlite3_column_double(st, i));
      case SQLITE_BLOB: {
        // A zero-length blob can come back as a null pointer, so an empty string stands in as the
        // base.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return cellBytes(
            std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
      }
      default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return cellText(
            std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
      }
    }
  }

  sqlite3* db_;
};

}  // namespace

Status checkSqlite(const DataSource& ds) {
  TV_TRY(readOptions(ds));
  return {};
}

Result<std::unique_ptr<Connection>> openSqlite(const DataSource& ds) {
  auto opts = TV_TRY(readOptions(ds));
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX leaves the connection without its own mutex.
  const int rc = sqlite3_open_v2(ds.file.c_str(), &db, opts.flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // The handle is wrapped before rc is checked so that it is closed even when opening failed.
  auto conn = std::make_unique<SqliteConnection>(db);
  if (rc != SQLITE_OK) return fail(db ? sqlite3_errmsg(db) : "sqlite: out of memory");
  for (const auto& p : opts.pragmas)
    TV_TRY(conn->exec("PRAGMA " + p, {}));
  return std::unique_ptr<Connection>(std::move(conn));
}

}  // namespace tv::db
