// MySQL and MariaDB through MariaDB Connector/C. Console statements use the text protocol and
// stream their rows; parameterised statements are server-side prepared statements.
#include <mysql.h>

#include <charconv>
#include <cmath>
#include <mutex>

#include "base/text.hpp"
#include "db/cell.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

// Character set number that result metadata reports for binary columns; typeName and kindOf
// compare charsetnr with it to tell BLOB from TEXT, BINARY from CHAR and bytes from text.
constexpr unsigned kBinaryCharset = 63;

// Connection settings parsed by readOptions from the data source parameters; a default holds for
// any key that is absent, and a key given twice keeps its last value.
struct Options {
  unsigned connectTimeout = 10;
  // Zero means connectRaw sets no read or write timeout option at all.
  unsigned readTimeout = 0;
  unsigned writeTimeout = 0;
  std::string charset = "utf8mb4";
  // tls enforces an encrypted session; verifyServer also checks the server certificate, and only
  // tls=true sets both.
  bool tls = false;
  bool verifyServer = false;
  // When set, DATE, DATETIME and TIMESTAMP values are parsed and re-formatted by convert instead
  // of being passed on as text.
  bool parseTime = false;
};

// A duration in the form 10s, 1500ms, 1m30s, 2h; whole seconds, rounded up.
Result<unsigned> seconds(std::string_view s) {
  // Every malformed case gives the same invalid_argument error, quoting the whole input rather
  // than the failing piece.
  const auto bad = [&] {
    return fail("time: invalid duration " + quote(s), Errc::invalid_argument);
  };
  if (s.empty()) return bad();
  double total = 0;
  std::string_view rest = s;
  // Each pass reads one number and the unit right after it and adds its seconds: "1m30s" gives 60
  // + 30 = 90, and "1500ms" gives 1.5, which becomes 2 at the end.
  while (!rest.empty()) {
    double v = 0;
    // Fixed notation accepts "1.5" but no exponent; a missing number, as in "ms" alone or a
    // trailing space after a unit, fails here.
    auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || v < 0) return bad();
    rest.remove_prefix(static_cast<std::size_t>(r.ptr - rest.data()));
    std::size_t n = 0;
    // The unit is the run of lowercase letters that follows the number; the two byte values also
    // let through the multibyte spelling of the microsecond unit tested below.
    while (n < rest.size() &&
           ((rest[n] >= 'a' && rest[n] <= 'z') || rest[n] == '\xc2' || rest[n] == '\xb5'))
      ++n;
    const std::string_view unit = rest.substr(0, n);
    rest.remove_prefix(n);
    // A number with no unit, such as "10", leaves unit empty and fails, like any unit not listed
    // here.
    if (unit == "h")
      total += v * 3600;
    else if (unit == "m")
      total += v * 60;
    else if (unit == "s")
      total += v;
    else if (unit == "ms")
      total += v / 1e3;
    else if (unit == "us" || unit == "\xc2\xb5s")
      total += v / 1e6;
    else if (unit == "ns")
      total += v / 1e9;
    else
      return bad();
  }
  // Rounding up turns any positive fraction into a whole second: "1ms" gives 1, while "0s" gives
  // 0.
  return static_cast<unsigned>(std::ceil(total));
}

// Only these four spellings of each value are accepted; anything else, such as "yes", fails naming
// the key.
Result<bool> boolean(std::string_view key, std::string_view v) {
  if (v == "true" || v == "1" || v == "True" || v == "TRUE") return true;
  if (v == "false" || v == "0" || v == "False" || v == "FALSE") return false;
  return fail("valor inválido para " + quote(key) + ": " + quote(v), Errc::invalid_argument);
}

Result<Options> readOptions(const DataSource& ds) {
  Options o;
  // Every key must be one handled below; an unknown key fails the whole data source instead of
  // being ignored.
  for (const auto& [key, value] : ds.params.pairs()) {
    if (key == "timeout") {
      o.connectTimeout = TV_TRY(seconds(value));
    } else if (key == "readTimeout") {
      o.readTimeout = TV_TRY(seconds(value));
    } else if (key == "writeTimeout") {
      o.writeTimeout = TV_TRY(seconds(value));
    } else if (key == "charset") {
      // An empty name, or one holding anything other than lowercase ASCII letters, digits and
      // underscores, is refused before it reaches the client library.
      if (value.empty() ||
          value.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
        return fail("juego de caracteres inválido: " + quote(value), Errc::invalid_argument);
      o.charset = value;
    } else if (key == "tls") {
      // "true" turns on TLS and certificate verification, "skip-verify" TLS alone; "false" and
      // "preferred" leave both off.
      if (value == "true") {
        o.tls = o.verifyServer = true;
      } else if (value == "skip-verify") {
        o.tls = true;
      } else if (value != "false" && value != "preferred") {
        return fail("valor inválido para \"tls\": " + quote(value), Errc::invalid_argument);
      }
    } else if (key == "parseTime") {
      o.parseTime = TV_TRY(boolean(key, value));
    } else {
      return fail("parámetro desconocido para MySQL: " + quote(key), Errc::invalid_argument);
    }
  }
  return o;
}

// Guards the one-time library initialisation in connectRaw, which both opening and the extra
// session used by cancel go through.
std::once_flag libraryReady;

// Reads the last error from the handle, so it must run before that handle is closed.
Error clientError(MYSQL* m) {
  const unsigned code = mysql_errno(m);
  const std::string text = mysql_error(m);
  // Codes in this range are reported by the client itself, so they are given as the bare message
  // without code or SQLSTATE.
  if (code >= 2000 && code < 3000) return Error(text);  // client-side: no server state
  // 1317: query execution was interrupted (KILL QUERY).
  return Error("Error " + std::to_string(code) + " (" + mysql_sqlstate(m) + "): " + text,
               code == 1317 ? Errc::cancelled : Errc::other);
}

Error stmtError(MYSQL_STMT* st) {
  return Error("Error " + std::to_string(mysql_stmt_errno(st)) + " (" + mysql_stmt_sqlstate(st) +
               "): " + mysql_stmt_error(st));
}

// Error codes after which this session is treated as unusable; MysqlConnection sets broken_ when
// it sees one.
bool lostConnection(unsigned code) {
  return code == 2006 || code == 2013 || code == 2055;
}

// Opens one configured session; the caller owns the returned handle and must mysql_close it.
Result<MYSQL*> connectRaw(const DataSource& ds, const Options& o) {
  std::call_once(libraryReady, [] { mysql_library_init(0, nullptr, nullptr); });
  MYSQL* m = mysql_init(nullptr);
  if (!m) return fail("mysql: out of memory");
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  const unsigned noLocalFiles = 0;
  mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &o.connectTimeout);
  // Read and write timeouts are passed only when non-zero.
  if (o.readTimeout) mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &o.readTimeout);
  if (o.writeTimeout) mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &o.writeTimeout);
  mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, o.charset.c_str());
  // A server must not be able to ask for the user's files.
  mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
  if (o.tls) {
    const my_bool on = 1, verify = o.verifyServer ? 1 : 0;
    mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  }
  // Matched rows, not changed rows: an UPDATE to an equal value still counts its row.
  const unsigned long flags = CLIENT_FOUND_ROWS | CLIENT_MULTI_RESULTS;
  // An empty database name passes null, so the session starts without a default database.
  if (!mysql_real_connect(m, ds.host.c_str(), ds.user.c_str(), ds.password.c_str(),
                          ds.database.empty() ? nullptr : ds.database.c_str(),
                          static_cast<unsigned>(ds.port), nullptr, flags)) {
    // The error is built before mysql_close because its text lives in the handle.
    Error e = clientError(m);
    mysql_close(m);
    return fail(std::move(e));
  }
  return m;
}

// Name shown for a result column's type; the binary charset picks the binary spelling of string
// and blob types, and an unlisted type gives an empty string.
const char* typeName(const MYSQL_FIELD& f) {
  const bool bin = f.charsetnr == kBinaryCharset;
  const bool uns = f.flags & UNSIGNED_FLAG;
  switch (f.type) {
    case MYSQL_TYPE_TINY:
      return uns ? "UNSIGNED TINYINT" : "TINYINT";
    case MYSQL_TYPE_SHORT:
      return uns ? "UNSIGNED SMALLINT" : "SMALLINT";
    case MYSQL_TYPE_INT24:
      return uns ? "UNSIGNED MEDIUMINT" : "MEDIUMINT";
    case MYSQL_TYPE_LONG:
      return uns ? "UNSIGNED INT" : "INT";
    case MYSQL_TYPE_LONGLONG:
      return uns ? "UNSIGNED BIGINT" : "BIGINT";
    case MYSQL_TYPE_FLOAT:
      return "FLOAT";
    case MYSQL_TYPE_DOUBLE:
      return "DOUBLE";
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return "DECIMAL";
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return "DATE";
    case MYSQL_TYPE_DATETIME:
      return "DATETIME";
    case MYSQL_TYPE_TIMESTAMP:
      return "TIMESTAMP";
    case MYSQL_TYPE_TIME:
      return "TIME";
    case MYSQL_TYPE_YEAR:
      return "YEAR";
    case MYSQL_TYPE_BIT:
      return "BIT";
    case MYSQL_TYPE_JSON:
      return "JSON";
    case MYSQL_TYPE_ENUM:
      return "ENUM";
    case MYSQL_TYPE_SET:
      return "SET";
    case MYSQL_TYPE_GEOMETRY:
      return "GEOMETRY";
    case MYSQL_TYPE_NULL:
      return "NULL";
    case MYSQL_TYPE_TINY_BLOB:
      return bin ? "TINYBLOB" : "TINYTEXT";
    case MYSQL_TYPE_MEDIUM_BLOB:
      return bin ? "MEDIUMBLOB" : "MEDIUMTEXT";
    case MYSQL_TYPE_LONG_BLOB:
      return bin ? "LONGBLOB" : "LONGTEXT";
    case MYSQL_TYPE_BLOB:
      return bin ? "BLOB" : "TEXT";
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
      return bin ? "VARBINARY" : "VARCHAR";
    case MYSQL_TYPE_STRING:
      return bin ? "BINARY" : "CHAR";
    default:
      return "";
  }
}

// How convert treats a column's text: kept as text, stored as bytes, re-formatted as a 32- or
// 64-bit float, or parsed as a time.
enum class Kind { text, bytes, float4, float8, time };

// Only FLOAT, DOUBLE, the date and timestamp types under parseTime, and binary-charset string,
// blob, BIT and GEOMETRY columns get a kind other than text; TIME and YEAR stay text.
Kind kindOf(const MYSQL_FIELD& f, bool parseTime) {
  switch (f.type) {
    case MYSQL_TYPE_FLOAT:
      return Kind::float4;
    case MYSQL_TYPE_DOUBLE:
      return Kind::float8;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
      return parseTime ? Kind::time : Kind::text;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
      return f.charsetnr == kBinaryCharset ? Kind::bytes : Kind::text;
    default:
      return Kind::text;
  }
}

// A float or time that fails to parse falls back to the raw text, so the value is shown unchanged.
Cell convert(Kind kind, std::string_view v) {
  switch (kind) {
    case Kind::float4:
    case Kind::float8:
      if (auto f = formatFloatText(kind == Kind::float4 ? 32 : 64, v)) return *f;
      break;
    case Kind::time:
      if (auto t = parseIsoTime(v)) return formatTime(*t);
      break;
    case Kind::bytes:
      return cellBytes(v);
    case Kind::text:
      break;
  }
  return cellText(std::string(v));
}

struct StmtCloser {
  void operator()(MYSQL_STMT* s) const { mysql_stmt_close(s); }
};
using Stmt = std::unique_ptr<MYSQL_STMT, StmtCloser>;
struct ResultCloser {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using Res = std::unique_ptr<MYSQL_RES, ResultCloser>;

// One server session: m_ is owned and closed by the destructor, run uses the text protocol, select
// and exec go through execute as prepared statements, and cancel needs ds_ and opts_ to open a
// second session.
class MysqlConnection final : public Connection {
 public:
  // The server thread id is read once here; cancel names it in KILL QUERY.
  MysqlConnection(MYSQL* m, DataSource ds, Options o)
      : m_(m), ds_(std::move(ds)), opts_(std::move(o)), threadId_(mysql_thread_id(m)) {}
  ~MysqlConnection() override { mysql_close(m_); }

  // With rows, only the first result set is read into r and later sets are drained; without rows,
  // affected ends up holding the count of the last result that has no columns.
  Result<QueryResult> run(std::string_view sql, bool rows, std::int64_t limit) override {
    if (mysql_real_query(m_, sql.data(), sql.size()) != 0) return fail(error());
    QueryResult r;
    if (rows) {
      // The three optional members exist only when rows are wanted, so an empty vector means a set
      // with no rows.
      r.columns.emplace();
      r.types.emplace();
      r.rows.emplace();
    }
    bool first = true;
    std::optional<Error> err;
    for (;;) {
      if (mysql_field_count(m_) > 0) {
        // mysql_use_result streams rows from the server, so every row must be fetched or the
        // result freed before the next result can be asked for.
        Res res(mysql_use_result(m_));
        if (!res) {
          err = error();
          break;
        }
        if (rows && first) {
          if (auto st = readRows(res.get(), r, limit); !st) err = st.error();
        } else if (!rows) {
          // Unwanted rows are fetched and dropped so the stream is drained.
          while (mysql_fetch_row(res.get())) {
          }
        }
      } else if (!rows) {
        const auto n = mysql_affected_rows(m_);
        // The library's all-ones error value is reported as -1.
        r.affected = n == static_cast<my_ulonglong>(-1) ? -1 : static_cast<std::int64_t>(n);
      }
      first = false;
      // mysql_next_result gives 0 when another result follows, -1 when none is left and a positive
      // value on error; any non-zero value ends the loop, and only the first error is kept.
      const int next = mysql_next_result(m_);
      if (next > 0 && !err) err = error();
      if (next != 0) break;
    }
    // When the row limit cut the first set short, a later error is dropped and the partial result
    // is returned.
    if (err && !r.truncated) return fail(*err);
    return r;
  }

  // Every column is fetched as a string, so each value becomes a text Cell or an empty one for
  // NULL.
  Result<TextRows> select(std::string_view sql, const Args& args) override {
    auto st = TV_TRY(execute(sql, args));
    Res meta(mysql_stmt_result_metadata(st.get()));
    // No metadata means the statement produces no result set, which gives no rows.
    if (!meta) return TextRows{};
    const my_bool update = 1;
    // Setting this before mysql_stmt_store_result makes the buffered result record each column's
    // longest value in max_length, which sizes the buffers below.
    mysql_stmt_attr_set(st.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &update);
    if (mysql_stmt_store_result(st.get())) return fail(stmtError(st.get()));
    const unsigned n = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    std::vector<std::string> buffers(n);
    std::vector<unsigned long> lengths(n);
    std::vector<my_bool> nulls(n);
    std::vector<MYSQL_BIND> binds(n);
    for (unsigned i = 0; i < n; ++i) {
      // At least one byte, so every buffer has storage even when a column's values are all empty
      // or NULL.
      buffers[i].resize(std::max<unsigned long>(fields[i].max_length, 1));
      binds[i] = MYSQL_BIND{};
      binds[i].buffer_type = MYSQL_TYPE_STRING;
      binds[i].buffer = buffers[i].data();
      binds[i].buffer_length = buffers[i].size();
      binds[i].length = &lengths[i];
      binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(st.get(), binds.data())) return fail(stmtError(st.get()));
    TextRows rows;
    for (;;) {
      const int rc = mysql_stmt_fetch(st.get());
      if (rc == MYSQL_NO_DATA) break;
      // Only 1 is treated as failure; a truncated fetch falls through to the length check below.
      if (rc == 1) return fail(stmtError(st.get()));
      std::vector<Cell> row;
      row.reserve(n);
      for (unsigned i = 0; i < n; ++i) {
        if (nulls[i]) {
          row.emplace_back();
          continue;
        }
        // lengths holds each value's full length, which is larger than the buffer only when the
        // value did not fit.
        if (lengths[i] <= buffers[i].size()) {
          row.emplace_back(std::string(buffers[i].data(), lengths[i]));
          continue;
        }
        // A value that did not fit is fetched again from offset 0 into a buffer of its exact
        // length.
        std::string whole(lengths[i], '\0');
        MYSQL_BIND b{};
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = whole.data();
        b.buffer_length = whole.size();
        if (mysql_stmt_fetch_column(st.get(), &b, i, 0)) return fail(stmtError(st.get()));
        row.emplace_back(std::move(whole));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

  Result<std::int64_t> exec(std::string_view sql, const Args& args) override {
    auto st = TV_TRY(execute(sql, args));
    // With CLIENT_FOUND_ROWS this counts matched rows; the library's all-ones error value becomes
    // -1.
    const auto n = mysql_stmt_affected_rows(st.get());
    return n == static_cast<my_ulonglong>(-1) ? -1 : static_cast<std::int64_t>(n);
  }

  Status ping() override {
    if (mysql_ping(m_) != 0) return fail(error());
    return {};
  }

  // The server stops a statement only when told so on another connection.
  void cancel() override {
    // A failure to open the second session or to run KILL QUERY is silently dropped, since cancel
    // returns nothing.
    auto killer = connectRaw(ds_, opts_);
    if (!killer) return;
    const std::string kill = "KILL QUERY " + std::to_string(threadId_);
    mysql_real_query(*killer, kill.data(), kill.size());
    mysql_close(*killer);
  }

  bool broken() const override { return broken_; }

 private:
  // Failures on m_ go through here so that a lost connection sets broken_ before the error is
  // returned.
  Error error() {
    if (lostConnection(mysql_errno(m_))) broken_ = true;
    return clientError(m_);
  }

  // Records the names, types and kinds of the columns from the metadata, then converts rows until
  // the stream ends or the limit is reached.
  Status readRows(MYSQL_RES* res, QueryResult& r, std::int64_t limit) {
    const unsigned n = mysql_num_fields(res);
    const MYSQL_FIELD* fields = mysql_fetch_fields(res);
    std::vector<Kind> kinds;
    for (unsigned i = 0; i < n; ++i) {
      r.columns->emplace_back(fields[i].name, fields[i].name_length);
      r.types->emplace_back(typeName(fields[i]));
      kinds.push_back(kindOf(fields[i], opts_.parseTime));
    }
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      // A limit of zero or less means no limit; truncated is set only when a row beyond the limit
      // exists, so limit 2 over 3 rows keeps 2 and sets truncated, while exactly 2 rows do not.
      if (limit > 0 && static_cast<std::int64_t>(r.rows->size()) >= limit) {
        r.truncated = true;
        return {};  // freeing the result discards the rest
      }
      // Lengths are taken from the library rather than from the text, so values holding NUL bytes
      // keep their full length.
      const unsigned long* lengths = mysql_fetch_lengths(res);
      std::vector<Cell> cells;
      cells.reserve(n);
      for (unsigned i = 0; i < n; ++i) {
        if (!row[i])
          cells.emplace_back();
        else
          cells.push_back(convert(kinds[i], std::string_view(row[i], lengths[i])));
      }
      r.rows->push_back(std::move(cells));
    }
    // mysql_fetch_row returns null both at the end and on error; the error number tells them
    // apart.
    if (mysql_errno(m_)) return fail(error());
    return {};
  }

  // Prepares and executes with all arguments sent as strings; the caller owns the returned
  // statement, whose result rows select still has to fetch.
  Result<Stmt> execute(std::string_view sql, const Args& args) {
    Stmt st(mysql_stmt_init(m_));
    if (!st) return fail(error());
    if (mysql_stmt_prepare(st.get(), sql.data(), sql.size())) {
      // Prepare and execute errors are read from the statement, so the lost-connection check is
      // repeated here instead of going through error().
      if (lostConnection(mysql_stmt_errno(st.get()))) broken_ = true;
      return fail(stmtError(st.get()));
    }
    std::vector<MYSQL_BIND> binds(args.size());
    std::vector<unsigned long> lengths(args.size());
    std::vector<my_bool> nulls(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
      binds[i] = MYSQL_BIND{};
      binds[i].buffer_type = MYSQL_TYPE_STRING;
      // An empty argument is sent as SQL NULL and gets no buffer.
      nulls[i] = !args[i];
      binds[i].is_null = &nulls[i];
      if (args[i]) {
        // The buffer field is non-const, so the argument's data pointer is cast; the arguments
        // outlive the execute call below.
        binds[i].buffer = const_cast<char*>(args[i]->data());
        binds[i].buffer_length = args[i]->size();
        lengths[i] = args[i]->size();
        binds[i].length = &lengths[i];
      }
    }
    // Parameters are bound only when there are arguments.
    if (!args.empty() && mysql_stmt_bind_param(st.get(), binds.data()))
      return fail(stmtError(st.get()));
    if (mysql_stmt_execute(st.get())) {
      if (lostConnection(mysql_stmt_errno(st.get()))) broken_ = true;
      return fail(stmtError(st.get()));
    }
    return st;
  }

  MYSQL* m_;
  DataSource ds_;
  Options opts_;
  unsigned long threadId_;
  bool broken_ = false;
};

}  // namespace

// Validates the parameters without connecting.
Status checkMysql(const DataSource& ds) {
  TV_TRY(readOptions(ds));
  return {};
}

// Ownership of the raw handle passes to the MysqlConnection, which closes it.
Result<std::unique_ptr<Connection>> openMysql(const DataSource& ds) {
  auto opts = TV_TRY(readOptions(ds));
  MYSQL* m = TV_TRY(connectRaw(ds, opts));
  return std::unique_ptr<Connection>(std::make_unique<MysqlConnection>(m, ds, std::move(opts)));
}

}  // namespace tv::db
