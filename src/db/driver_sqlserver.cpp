// SQL Server through FreeTDS db-lib. Statements travel as text, with their arguments written in
// as quoted Unicode literals; a running statement is cancelled through db-lib's interrupt hook,
// which the reading thread polls while it waits for the server.
#define MSDBLIB 1
#include <sybdb.h>
#include <sybfront.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

#include "base/ascii.hpp"
#include "base/text.hpp"
#include "db/cell.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

// The uniqueidentifier type token of the TDS protocol (sybdb.h does not name it).
constexpr int kUniqueIdentifier = 36;

// Settings read from the data source's parameters. Absent keys keep the defaults: a ten-second
// login timeout and no encryption.
struct Options {
  std::string database;
  int loginTimeout = 10;
  bool encrypt = false;
  std::string app = "talvoro";
};

// Walks every parameter pair and rejects any key outside the four it knows, so a misspelt key
// fails before any connection attempt. Example: "dial timeout=30" gives loginTimeout 30, while
// "30s" fails at the 's'.
Result<Options> readOptions(const DataSource& ds) {
  Options o;
  for (const auto& [key, value] : ds.params.pairs()) {
    if (key == "database") {
      o.database = value;
    } else if (key == "dial timeout") {
      int v = 0;
      for (char c : value) {
        // The v > 100000 test runs before the multiply, so a long run of digits fails instead of
        // growing v further. An empty value passes the loop and leaves 0.
        if (c < '0' || c > '9' || v > 100000)
          return fail("valor inválido para \"dial timeout\": " + quote(value),
                      Errc::invalid_argument);
        v = v * 10 + (c - '0');
      }
      o.loginTimeout = v;
    } else if (key == "encrypt") {
      // Only "true" turns encryption on. "false" and "disable" both leave it off, and any other
      // value fails.
      if (value == "true")
        o.encrypt = true;
      else if (value != "false" && value != "disable")
        return fail("valor inválido para \"encrypt\": " + quote(value), Errc::invalid_argument);
    } else if (key == "app name") {
      o.app = value;
    } else {
      return fail("parámetro desconocido para SQL Server: " + quote(key), Errc::invalid_argument);
    }
  }
  return o;
}

class TdsConnection;
// Receives the handlers' texts when the DBPROCESS has no connection attached, as while dbopen
// runs. Being thread_local, logins on different threads keep their texts apart.
thread_local std::string loginError;

// db-lib reports through process-wide handlers; each connection collects its own messages.
int onError(DBPROCESS* proc, int, int, int, char* text, char*);
int onMessage(DBPROCESS* proc, DBINT number, int, int severity, char* text, char*, char*, int);
int checkInterrupt(void* proc);
// Answers every interrupt that checkInterrupt raises by asking db-lib to cancel the pending
// operation.
int handleInterrupt(void*) {
  return INT_CANCEL;
}

// Guards dbinit and the handler registration, which are process-wide and must run once before the
// first dblogin.
std::once_flag libraryReady;

class TdsConnection final : public Connection {
 public:
  // Stores this pointer as the DBPROCESS user data so the free handlers can reach the connection
  // through owner(). The interrupt pair makes db-lib poll cancel_ while it waits on the server.
  explicit TdsConnection(DBPROCESS* proc) : proc_(proc) {
    dbsetuserdata(proc_, reinterpret_cast<BYTE*>(this));
    dbsetinterrupt(proc_, checkInterrupt, handleInterrupt);
  }
  ~TdsConnection() override { dbclose(proc_); }

  // Keeps only the first message since the last send, so error() reports the earliest server
  // complaint rather than follow-on ones.
  void note(std::string text) {
    if (messages_.empty()) messages_ = std::move(text);
  }
  bool interrupted() const { return cancel_; }

  // With rows set, only the first result set that has columns is captured, with column names and
  // upper-cased type names; later sets are drained and dropped. Example: limit 1000 and a 5000-row
  // set keep 1000 rows. The 1001st fetch sets truncated, and dbcanquery discards the rest. Without
  // rows, affected takes dbcount of each column-less result, so the last one wins.
  Result<QueryResult> run(std::string_view sql, bool rows, std::int64_t limit) override {
    TV_TRY(send(sql));
    QueryResult r;
    if (rows) {
      r.columns.emplace();
      r.types.emplace();
      r.rows.emplace();
    }
    bool first = true;
    RETCODE rc;
    // Each pass handles one result set. Its rows must be read to NO_MORE_ROWS, or cancelled,
    // before dbresults can advance.
    while ((rc = dbresults(proc_)) != NO_MORE_RESULTS) {
      if (rc == FAIL) return fail(error());
      const int n = dbnumcols(proc_);
      if (rows && first && n > 0) {
        first = false;
        for (int i = 1; i <= n; ++i) {
          r.columns->push_back(dbcolname(proc_, i));
          r.types->push_back(upperAscii(dbprtype(dbcoltype(proc_, i))));
        }
        STATUS st;
        while ((st = dbnextrow(proc_)) != NO_MORE_ROWS) {
          if (st == FAIL) return fail(error());
          if (limit > 0 && static_cast<std::int64_t>(r.rows->size()) >= limit) {
            r.truncated = true;
            dbcanquery(proc_);
            break;
          }
          std::vector<Cell> row;
          row.reserve(n);
          for (int i = 1; i <= n; ++i)
            row.push_back(cell(i));
          r.rows->push_back(std::move(row));
        }
      } else {
        // Draining is required even for unwanted sets; otherwise the next dbresults call cannot
        // move on.
        while (dbnextrow(proc_) != NO_MORE_ROWS) {
        }
        if (!rows && n == 0) r.affected = dbcount(proc_);
      }
    }
    return r;
  }

  // Inlines the arguments, then keeps the rows of the first result set that has columns as plain
  // text. Later sets are still read to the end so the session is left idle for the next command.
  Result<TextRows> select(std::string_view sql, const Args& args) override {
    TV_TRY(send(TV_TRY(inlineSqlServerArgs(sql, args))));
    TextRows rows;
    RETCODE rc;
    bool first = true;
    while ((rc = dbresults(proc_)) != NO_MORE_RESULTS) {
      if (rc == FAIL) return fail(error());
      const int n = dbnumcols(proc_);
      STATUS st;
      while ((st = dbnextrow(proc_)) != NO_MORE_ROWS) {
        if (st == FAIL) return fail(error());
        if (!first) continue;
        std::vector<Cell> row;
        for (int i = 1; i <= n; ++i)
          row.push_back(plain(i));
        rows.push_back(std::move(row));
      }
      if (n > 0) first = false;
    }
    return rows;
  }

  Result<std::int64_t> exec(std::string_view sql, const Args& args) override {
    TV_TRY(send(TV_TRY(inlineSqlServerArgs(sql, args))));
    std::int64_t affected = -1;
    RETCODE rc;
    while ((rc = dbresults(proc_)) != NO_MORE_RESULTS) {
      if (rc == FAIL) return fail(error());
      while (dbnextrow(proc_) != NO_MORE_ROWS) {
      }
      // Records the count of each column-less result that reports one, so the last such count is
      // returned. When none reports a count, the result stays -1.
      if (dbnumcols(proc_) == 0 && dbcount(proc_) >= 0) affected = dbcount(proc_);
    }
    return affected;
  }

  // Makes a full round trip through select, so a dead or refused session shows up as a failure.
  Status ping() override {
    TV_TRY(select("SELECT 1", {}));
    return {};
  }

  // Only raises the flag. The thread blocked in db-lib sees it through checkInterrupt, and
  // handleInterrupt then cancels the statement.
  void cancel() override { cancel_ = true; }
  bool broken() const override { return dbdead(proc_); }

 private:
  // Clears cancel_ and the collected messages first, so an earlier cancel or error cannot colour
  // this statement. On failure, dbcancel drops pending results so the session can take the next
  // command.
  Status send(std::string_view sql) {
    cancel_ = false;
    messages_.clear();
    const std::string text(sql);
    if (dbcmd(proc_, text.c_str()) == FAIL || dbsqlexec(proc_) == FAIL) {
      dbcancel(proc_);
      return fail(error());
    }
    return {};
  }

  // Uses the first collected message, or a generic text when the library gave none. When cancel_
  // was set, the error is marked Errc::cancelled.
  Error error() {
    std::string text = messages_.empty() ? "mssql: la sentencia falló" : messages_;
    messages_.clear();
    return Error(std::move(text), cancel_ ? Errc::cancelled : Errc::other);
  }

  // db-lib marks SQL NULL as a null pointer with zero length. Every other value becomes text
  // through converted.
  Cell plain(int col) {
    BYTE* data = dbdata(proc_, col);
    const DBINT len = dbdatlen(proc_, col);
    if (!data && len == 0) return std::nullopt;
    return converted(col, data, len);
  }

  // Character columns are copied byte for byte. Other types go through dbconvert into a buffer of
  // twice the data length plus 64; for example, 16 bytes of data get 96. A negative result gives
  // an empty string, and trailing NULs are trimmed.
  std::string converted(int col, BYTE* data, DBINT len) {
    const int type = dbcoltype(proc_, col);
    if (type == SYBCHAR || type == SYBVARCHAR || type == SYBTEXT)
      return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len));
    std::string out(static_cast<std::size_t>(len) * 2 + 64, '\0');
    const DBINT n = dbconvert(proc_, type, data, len, SYBCHAR, reinterpret_cast<BYTE*>(out.data()),
                              static_cast<DBINT>(out.size()));
    if (n < 0) return {};
    out.resize(static_cast<std::size_t>(n));
    while (!out.empty() && out.back() == '\0')
      out.pop_back();
    return out;
  }

  // Works like plain, but formats floats, binaries, identifiers and dates in the shared cell
  // forms. Any type not listed falls through to the generic text conversion.
  Cell cell(int col) {
    BYTE* data = dbdata(proc_, col);
    const DBINT len = dbdatlen(proc_, col);
    if (!data && len == 0) return std::nullopt;
    const int type = dbcoltype(proc_, col);
    switch (type) {
      case SYBREAL: {
        float f;
        // memcpy reads the value without assuming the row buffer is aligned for a float.
        std::memcpy(&f, data, sizeof f);
        return formatFloat(32, f);
      }
      case SYBFLT8: {
        double d;
        std::memcpy(&d, data, sizeof d);
        return formatFloat(64, d);
      }
      case SYBBINARY:
      case SYBVARBINARY:
      case SYBIMAGE:
        return cellBytes(
            std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(len)));
      case kUniqueIdentifier:
        return lowerAscii(converted(col, data, len));
      case SYBDATETIME:
      case SYBDATETIME4:
      case SYBMSDATE:
      case SYBMSDATETIME2: {
        DBDATEREC2 d{};
        // A date that cannot be split breaks out of the switch and is rendered by the generic
        // conversion instead.
        if (dbanydatecrack(proc_, &d, type, data) == FAIL) break;
        TimeValue t;
        t.year = d.year, t.month = d.month, t.day = d.day;
        t.hour = d.hour, t.minute = d.minute, t.second = d.second, t.nanos = d.nanosecond;
        return formatTime(t);
      }
      default:
        break;
    }
    return cellText(converted(col, data, len));
  }

  DBPROCESS* proc_;
  std::atomic<bool> cancel_ = false;
  std::string messages_;
};

// Reverses the dbsetuserdata call made in the constructor. A null DBPROCESS gives nullptr.
TdsConnection* owner(DBPROCESS* proc) {
  return proc ? reinterpret_cast<TdsConnection*>(dbgetuserdata(proc)) : nullptr;
}

// Routes the library's error text to its connection. Errors with no connection go to loginError,
// where the first one is kept.
int onError(DBPROCESS* proc, int, int, int, char* text, char*) {
  if (auto* c = owner(proc))
    c->note(text ? text : "");
  else if (loginError.empty() && text)
    loginError = text;
  return INT_CANCEL;  // never let the library end the process
}

int onMessage(DBPROCESS* proc, DBINT, int, int severity, char* text, char*, char*, int) {
  // Severity 10 or below is skipped. Higher messages, such as a severity-16 error, are prefixed
  // "mssql: ". Unlike onError, each new message replaces loginError.
  if (severity <= 10 || !text) return 0;  // informational
  if (auto* c = owner(proc))
    c->note(std::string("mssql: ") + text);
  else
    loginError = std::string("mssql: ") + text;
  return 0;
}

// Polled by db-lib while it waits. Returns nonzero only when the owning connection has a pending
// cancel.
int checkInterrupt(void* proc) {
  auto* c = owner(static_cast<DBPROCESS*>(proc));
  return c && c->interrupted();
}

}  // namespace

// Copies sql, passing '...', [...] and "..." spans through unchanged, and replaces each standalone
// @pN with argument N. Example: "SELECT @p1, '@p1'" with the argument O'Neil gives "SELECT
// N'O''Neil', '@p1'".
Result<std::string> inlineSqlServerArgs(std::string_view sql, const Args& args) {
  std::string out;
  out.reserve(sql.size() + 16 * args.size());
  // Copies from the opening character through its closer. A doubled closer stays inside the span,
  // and an unclosed span runs to the end of the text.
  const auto skipQuoted = [&](std::size_t& i, char close) {
    out += sql[i++];
    while (i < sql.size()) {
      out += sql[i];
      if (sql[i++] == close) {
        if (i < sql.size() && sql[i] == close) {
          out += sql[i++];
          continue;
        }
        return;
      }
    }
  };
  for (std::size_t i = 0; i < sql.size();) {
    const char c = sql[i];
    if (c == '\'') {
      skipQuoted(i, '\'');
    } else if (c == '[') {
      skipQuoted(i, ']');
    } else if (c == '"') {
      skipQuoted(i, '"');
    } else if (c == '@' && i + 2 < sql.size() && sql[i + 1] == 'p' && sql[i + 2] >= '0' &&
               sql[i + 2] <= '9' &&
               (i == 0 ||
                (sql[i - 1] != '@' && !std::isalnum(static_cast<unsigned char>(sql[i - 1])) &&
                 sql[i - 1] != '_'))) {
      // The @ may not follow another @, a letter, a digit or an underscore, so @@p1 and x@p1 are
      // copied unchanged. The digits then build n: "@p12" gives 12, with j just past the 2.
      std::size_t j = i + 2;
      std::size_t n = 0;
      while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9' && n < 100000)
        n = n * 10 + static_cast<std::size_t>(sql[j++] - '0');
      // A name that continues after the digits, like @p1x or @p1_a, is copied unchanged instead of
      // being replaced.
      if (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) {
        out.append(sql.substr(i, j - i));
        i = j;
        continue;
      }
      // Arguments are numbered from 1, so @p0 and any number above the argument count fail.
      if (n == 0 || n > args.size()) return fail("falta el argumento @p" + std::to_string(n));
      const auto& v = args[n - 1];
      // An empty optional becomes NULL. Any other value becomes an N-prefixed literal with each
      // single quote doubled.
      if (!v) {
        out += "NULL";
      } else {
        out += "N'";
        for (char ch : *v) {
          out += ch;
          if (ch == '\'') out += '\'';
        }
        out += '\'';
      }
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Only parses the parameters; no library call or network activity happens here.
Status checkSqlServer(const DataSource& ds) {
  TV_TRY(readOptions(ds));
  return {};
}

// Parses the options, registers the handlers once, fills a login record for TDS 7.4 in UTF-8 and
// opens the session. The login record is freed whether or not dbopen succeeds.
Result<std::unique_ptr<Connection>> openSqlServer(const DataSource& ds) {
  auto o = TV_TRY(readOptions(ds));
  std::call_once(libraryReady, [] {
    dbinit();
    dberrhandle(onError);
    dbmsghandle(onMessage);
  });
  LOGINREC* login = dblogin();
  if (!login) return fail("mssql: out of memory");
  DBSETLUSER(login, ds.user.c_str());
  DBSETLPWD(login, ds.password.c_str());
  DBSETLAPP(login, o.app.c_str());
  DBSETLCHARSET(login, "UTF-8");
  DBSETLVERSION(login, DBVERSION_74);
  if (!o.database.empty()) DBSETLDBNAME(login, o.database.c_str());
  if (o.encrypt) DBSETLENCRYPT(login, TRUE);
  // dbsetlogintime takes neither a process nor a login, so it is set again before every open.
  dbsetlogintime(o.loginTimeout);
  // Cleared so a failure text from an earlier attempt on this thread is not blamed on this one.
  loginError.clear();
  DBPROCESS* proc = dbopen(login, ds.address.c_str());
  dbloginfree(login);
  if (!proc) return fail(loginError.empty() ? "mssql: no se pudo conectar" : loginError);
  return std::unique_ptr<Connection>(std::make_unique<TdsConnection>(proc));
}

}  // namespace tv::db
