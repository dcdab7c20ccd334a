#pragma once
// One open connection of any client, as the generic layer uses it: console statements with a
// row limit, parameterised statements for the catalogue and row changes, and a cancel call that
// another thread may make while a statement runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::db {

// A display cell: text, or SQL NULL.
using Cell = std::optional<std::string>;
// Statement arguments: text, or SQL NULL; the database converts them to the column types.
using Args = std::vector<std::optional<std::string>>;
using TextRows = std::vector<std::vector<Cell>>;

struct QueryResult {
  std::optional<std::vector<std::string>> columns;  // null for a statement without rows
  std::optional<std::vector<std::string>> types;
  std::optional<std::vector<std::vector<Cell>>> rows;
  std::int64_t affected = -1;
  bool truncated = false;
  std::int64_t millis = 0;

  static constexpr auto jsonFields() {
    using json::field;
    return std::tuple{
        field("columns", &QueryResult::columns),     field("types", &QueryResult::types),
        field("rows", &QueryResult::rows),           field("affected", &QueryResult::affected),
        field("truncated", &QueryResult::truncated), field("millis", &QueryResult::millis)};
  }
};

class Connection {
 public:
  virtual ~Connection() = default;

  // Runs a console statement. With `rows` it reads the result set as display cells, at most
  // `limit` rows when limit > 0 (setting `truncated` when more were available); otherwise it
  // reports the affected row count (-1 when the client cannot tell).
  virtual Result<QueryResult> run(std::string_view sql, bool rows, std::int64_t limit) = 0;
  // A parameterised statement whose rows come back as text.
  virtual Result<TextRows> select(std::string_view sql, const Args& args) = 0;
  // A parameterised statement; the affected row count, or -1 when the client cannot tell.
  virtual Result<std::int64_t> exec(std::string_view sql, const Args& args) = 0;
  virtual Status ping() = 0;
  // Interrupts the statement running now on this connection; callable from any thread while
  // the connection is alive.
  virtual void cancel() = 0;
  // True once the connection is unusable (lost, closed by the server).
  virtual bool broken() const = 0;
};

}  // namespace tv::db
