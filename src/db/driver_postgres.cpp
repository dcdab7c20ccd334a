// PostgreSQL through libpq. Rows arrive one at a time, so rows past the limit are never kept.
#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

#include "base/ascii.hpp"
#include "db/cell.hpp"
#include "db/drivers.hpp"

namespace tv::db {
namespace {

// Deleter that clears a result whenever a PgResult goes out of scope, on early returns as well.
struct ResultCloser {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultCloser>;

// How convert rewrites a value's text form; everything without a specific kind is passed through
// as text.
enum class Kind { text, boolean, bytea, float4, float8, date, timestamp, timestamptz };

struct TypeInfo {
  Oid oid;
  const char* name;
  Kind kind;
};

// Type OIDs with the name shown for each and the kind used to convert its values; array types,
// with a leading underscore, stay text.
constexpr TypeInfo kTypes[] = {
    {16, "BOOL", Kind::boolean},
    {17, "BYTEA", Kind::bytea},
    {18, "CHAR", Kind::text},
    {19, "NAME", Kind::text},
    {20, "INT8", Kind::text},
    {21, "INT2", Kind::text},
    {23, "INT4", Kind::text},
    {25, "TEXT", Kind::text},
    {26, "OID", Kind::text},
    {114, "JSON", Kind::text},
    {142, "XML", Kind::text},
    {199, "_JSON", Kind::text},
    {650, "CIDR", Kind::text},
    {700, "FLOAT4", Kind::float4},
    {701, "FLOAT8", Kind::float8},
    {790, "MONEY", Kind::text},
    {829, "MACADDR", Kind::text},
    {869, "INET", Kind::text},
    {1000, "_BOOL", Kind::text},
    {1005, "_INT2", Kind::text},
    {1007, "_INT4", Kind::text},
    {1009, "_TEXT", Kind::text},
    {1015, "_VARCHAR", Kind::text},
    {1016, "_INT8", Kind::text},
    {1021, "_FLOAT4", Kind::text},
    {1022, "_FLOAT8", Kind::text},
    {1042, "BPCHAR", Kind::text},
    {1043, "VARCHAR", Kind::text},
    {1082, "DATE", Kind::date},
    {1083, "TIME", Kind::text},
    {1114, "TIMESTAMP", Kind::timestamp},
    {1115, "_TIMESTAMP", Kind::text},
    {1182, "_DATE", Kind::text},
    {1184, "TIMESTAMPTZ", Kind::timestamptz},
    {1185, "_TIMESTAMPTZ", Kind::text},
    {1186, "INTERVAL", Kind::text},
    {1231, "_NUMERIC", Kind::text},
    {1266, "TIMETZ", Kind::text},
    {1560, "BIT", Kind::text},
    {1562, "VARBIT", Kind::text},
    {1700, "NUMERIC", Kind::text},
    {2950, "UUID", Kind::text},
    {2951, "_UUID", Kind::text},
    {3802, "JSONB", Kind::text},
    {3807, "_JSONB", Kind::text},
};

// A linear scan; an OID missing from the table gives null, which describe turns into the number
// itself and text kind.
const TypeInfo* typeOf(Oid oid) {
  for (const auto& t : kTypes)
    if (t.oid == oid) return &t;
  return nullptr;
}

Cell convert(Kind kind, std::string_view v) {
  switch (kind) {
    case Kind::boolean:
      // Booleans arrive as t or f and are spelled out; any other value is passed through.
      return std::string(v == "t" ? "true" : v == "f" ? "false" : v);
    case Kind::bytea: {
      // Only the hex format is decoded: "\\x" followed by pairs of hex digits, so the length must
      // be even; "\\x0aff" gives the two bytes 10 and 255.
      if (!v.starts_with("\\x") || v.size() % 2) break;
      std::string bytes;
      bytes.reserve(v.size() / 2 - 1);
      for (std::size_t i = 2; i < v.size(); i += 2) {
        int hi = hexValue(v[i]), lo = hexValue(v[i + 1]);
        // A non-hex digit anywhere makes the whole value plain text instead of bytes.
        if (hi < 0 || lo < 0) return cellText(std::string(v));
        bytes += static_cast<char>(hi * 16 + lo);
      }
      return cellBytes(bytes);
    }
    case Kind::float4:
    case Kind::float8:
      if (auto f = formatFloatText(kind == Kind::float4 ? 32 : 64, v)) return *f;
      break;
    case Kind::date:
    case Kind::timestamp:
    case Kind::timestamptz: {
      auto t = parseIsoTime(v);
      if (!t) break;
      // DATE and TIMESTAMP drop any parsed offset, so only TIMESTAMPTZ keeps one.
      if (kind != Kind::timestamptz) t->offsetSeconds.reset();
      return formatTime(*t);
    }
    case Kind::text:
      break;
  }
  return cellText(std::string(v));
}

// Copies a libpq message without its trailing newlines and spaces; a null pointer gives an empty
// string.
std::string trimmed(const char* s) {
  std::string out = s ? s : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

// Builds "SEVERITY: message (SQLSTATE code)" from the result's fields, falling back to the whole
// error message when there is no primary field.
Error resultError(const PGresult* r) {
  const char* severity = PQresultErrorField(r, PG_DIAG_SEVERITY);
  const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  if (!primary) return Error(trimmed(PQresultErrorMessage(r)));
  std::string text = std::string(severity ? severity : "ERROR") + ": " + primary;
  if (state) text += std::string(" (SQLSTATE ") + state + ")";
  // 57014: the statement was cancelled (by request or by a time limit).
  return Error(text, state && std::string_view(state) == "57014" ? Errc::cancelled : Errc::other);
}

// Installed as the notice processor so server notices are discarded rather than printed.
void ignoreNotice(void*, const char*) {}

class PgConnection final : public Connection {
 public:
  // The cancel object is taken once here and may be null, in which case cancel does nothing.
  explicit PgConnection(PGconn* conn) : conn_(conn), cancel_(PQgetCancel(conn)) {
    PQsetNoticeProcessor(conn_, ignoreNotice, nullptr);
  }
  ~PgConnection() override {
    if (cancel_) PQfreeCancel(cancel_);
    PQfinish(conn_);
  }

  // Sends the whole text, which may hold several statements, and reads results until libpq has
  // none left; with rows, single-row mode delivers rows one at a time and only the first result
  // set is kept.
  Result<QueryResult> run(std::string_view sql, bool rows, std::int64_t limit) override {
    const std::string text(sql);
    if (!PQsendQuery(conn_, text.c_str())) return fail(connectionError());
    // Single-row mode must be requested right after PQsendQuery, before the first PQgetResult.
    if (rows) PQsetSingleRowMode(conn_);
    QueryResult r;
    if (rows) {
      r.columns.emplace();
      r.types.emplace();
      r.rows.emplace();
    }
    std::optional<Error> err;
    bool described = false, firstSetDone = false;
    std::vector<Kind> kinds;
    while (PGresult* raw = PQgetResult(conn_)) {
      PgResult res(raw);
      switch (PQresultStatus(raw)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK: {
          // In single-row mode each row arrives as its own result, and the set ends with a
          // TUPLES_OK result holding no rows.
          const bool last = PQresultStatus(raw) == PGRES_TUPLES_OK;
          if (!rows) {
            // Without rows, the closing result of each set gives affected, so the last statement's
            // count wins.
            if (last) r.affected = affected(raw);
            break;
          }
          // Rows of later result sets are still received but dropped.
          if (firstSetDone) break;
          if (!described) {
            described = true;
            describe(raw, r, kinds);
          }
          for (int row = 0; row < PQntuples(raw); ++row) {
            // A limit of zero or less means no limit; rows past it set truncated and are not
            // stored, but the loop keeps receiving results so the connection ends idle.
            if (limit > 0 && static_cast<std::int64_t>(r.rows->size()) >= limit) {
              r.truncated = true;
              break;
            }
            if (r.truncated) break;
            r.rows->push_back(readRow(raw, row, kinds));
          }
          if (last) firstSetDone = true;
          break;
        }
        case PGRES_COMMAND_OK:
          if (!rows) r.affected = affected(raw);
          break;
        case PGRES_COPY_IN:
          // COPY FROM STDIN is ended at once with this message, which makes the server fail the
          // statement.
          PQputCopyEnd(conn_, "COPY FROM STDIN no está disponible aquí");
          break;
        case PGRES_COPY_OUT: {
          char* buf = nullptr;
          // COPY TO STDOUT data is read and freed without being kept.
          while (PQgetCopyData(conn_, &buf, 0) > 0)
            PQfreemem(buf);
          break;
        }
        case PGRES_EMPTY_QUERY:
          break;
        default:
          // Only the first error is kept; later results are still drained.
          if (!err) err = resultError(raw);
          break;
      }
    }
    if (err && !r.truncated) return fail(*err);
    // A broken connection fails the call even when no result reported an error.
    if (PQstatus(conn_) == CONNECTION_BAD) return fail(connectionError());
    return r;
  }

  // Values are returned as the server's text, unconverted, with NULL as an empty Cell.
  Result<TextRows> select(std::string_view sql, const Args& args) override {
    auto res = TV_TRY(execParams(sql, args));
    TextRows rows;
    const int n = PQnfields(res.get());
    for (int row = 0; row < PQntuples(res.get()); ++row) {
      std::vector<Cell> out;
      out.reserve(n);
      for (int col = 0; col < n; ++col) {
        if (PQgetisnull(res.get(), row, col))
          out.emplace_back();
        else
          out.emplace_back(std::string(PQgetvalue(res.get(), row, col),
                                       static_cast<std::size_t>(PQgetlength(res.get(), row, col))));
      }
      rows.push_back(std::move(out));
    }
    return rows;
  }

  Result<std::int64_t> exec(std::string_view sql, const Args& args) override {
    auto res = TV_TRY(execParams(sql, args));
    return affected(res.get());
  }

  Status ping() override {
    // An empty statement: the round trip checks the connection, and its EMPTY_QUERY status is not
    // an error.
    PgResult res(PQexec(conn_, ";"));
    if (!res) return fail(connectionError());
    const auto st = PQresultStatus(res.get());
    if (st == PGRES_FATAL_ERROR || st == PGRES_NONFATAL_ERROR) return fail(resultError(res.get()));
    return {};
  }

  void cancel() override {
    char buf[256];
    // Any error text libpq writes into buf is ignored.
    if (cancel_) PQcancel(cancel_, buf, sizeof buf);
  }

  bool broken() const override { return PQstatus(conn_) == CONNECTION_BAD; }

 private:
  Error connectionError() const { return Error(trimmed(PQerrorMessage(conn_))); }

  static std::int64_t affected(const PGresult* r) {
    const char* n = PQcmdTuples(const_cast<PGresult*>(r));
    // PQcmdTuples gives an empty string for commands without a row count, which becomes -1.
    return (n && *n) ? std::strtoll(n, nullptr, 10) : -1;
  }

  // Runs once, on the first result of the set, to fill column names and types and the kinds that
  // readRow uses.
  static void describe(const PGresult* r, QueryResult& out, std::vector<Kind>& kinds) {
    for (int i = 0; i < PQnfields(r); ++i) {
      out.columns->push_back(PQfname(r, i));
      const Oid oid = PQftype(r, i);
      const TypeInfo* t = typeOf(oid);
      out.types->push_back(t ? t->name : std::to_string(oid));
      kinds.push_back(t ? t->kind : Kind::text);
    }
  }

  static std::vector<Cell> readRow(const PGresult* r, int row, const std::vector<Kind>& kinds) {
    std::vector<Cell> out;
    out.reserve(kinds.size());
    for (int col = 0; col < static_cast<int>(kinds.size()); ++col) {
      if (PQgetisnull(r, row, col)) {
        out.emplace_back();
        continue;
      }
      out.push_back(convert(kinds[col],
                            std::string_view(PQgetvalue(r, row, col),
                                             static_cast<std::size_t>(PQgetlength(r, row, col)))));
    }
    return out;
  }

  // Runs a parameterised statement with parameter types left to the server and results in text
  // format; an empty argument is sent as NULL.
  Result<PgResult> execParams(std::string_view sql, const Args& args) {
    const std::string text(sql);
    std::vector<const char*> values;
    values.reserve(args.size());
    for (const auto& a : args)
      values.push_back(a ? a->c_str() : nullptr);
    PgResult res(PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
    if (!res) return fail(connectionError());
    const auto st = PQresultStatus(res.get());
    // Only COMMAND_OK and TUPLES_OK count as success; every other status, such as an empty query,
    // fails.
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) return fail(resultError(res.get()));
    return res;
  }

  PGconn* conn_;
  PGcancel* cancel_;
};

}  // namespace

// Parses the connection string without connecting; the error text libpq allocates is freed after
// it is copied.
Status checkPostgres(const DataSource& ds) {
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(ds.text.c_str(), &err);
  if (!opts) {
    std::string text = trimmed(err ? err : "invalid connection string");
    if (err) PQfreemem(err);
    return fail(text, Errc::invalid_argument);
  }
  PQconninfoFree(opts);
  return {};
}

Result<std::unique_ptr<Connection>> openPostgres(const DataSource& ds) {
  PGconn* conn = PQconnectdb(ds.text.c_str());
  if (!conn) return fail("libpq: out of memory");
  // The message is copied before PQfinish frees the connection that holds it.
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string text = trimmed(PQerrorMessage(conn));
    PQfinish(conn);
    return fail(text);
  }
  // Values are then exchanged in UTF-8 whatever the server's default client encoding is.
  PQsetClientEncoding(conn, "UTF8");
  return std::unique_ptr<Connection>(std::make_unique<PgConnection>(conn));
}

}  // namespace tv::db
