// DBQuery of 100,000 rows of 10 mixed columns from PostgreSQL, through the catalogue and the
// bridge's JSON encoding, against `psql -At -c` of the same query to /dev/null. Needs the
// servers of scripts/with_db_servers.sh:
//   scripts/with_db_servers.sh build/x/bench/db_bench
#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.hpp"
#include "app/operations.hpp"

namespace {

namespace bj = boost::json;
using Clock = std::chrono::steady_clock;

// Sets the number of rows generated into the table, and so the number of rows the timed query
// returns.
constexpr int kRows = 100000;
// The best DBQuery time may be at most 1.5 times the best psql time. For example, 300 ms against
// 250 ms gives 1.20, which is ok.
constexpr double kTargetRatio = 1.5;

// Unset variables come back empty, which is what the host and port check below relies on.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Parses the number after the six-character "VmHWM:" prefix; strtol skips the padding and stops at
// " kB". It returns -1 when no such line exists.
long peakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main() {
  const std::string host = env("TALVORO_TEST_PG_HOST"), port = env("TALVORO_TEST_PG_PORT"),
                    user = env("TALVORO_TEST_PG_USER"), password = env("TALVORO_TEST_PG_PASSWORD"),
                    db = env("TALVORO_TEST_PG_DB");
  // Only the host and port are required. The user, password and database may be empty and are
  // passed on as they are.
  if (host.empty() || port.empty()) {
    std::fprintf(stderr, "db_bench: run it under scripts/with_db_servers.sh\n");
    return 2;
  }
  const auto dir = std::filesystem::temp_directory_path() / "talvoro-db-bench";
  // Removes the application's data folder from any earlier run before opening it.
  std::filesystem::remove_all(dir);

  tv::app::App app;
  app.db().open(dir);
  const tv::app::Catalogue catalogue = tv::app::makeCatalogue(app);
  tv::db::Conn conn;
  conn.name = "bench";
  conn.driver = "postgres";
  conn.host = host;
  // std::stoll throws when the port variable is not a number.
  conn.port = std::stoll(port);
  conn.user = user;
  conn.database = db;
  conn.params = "sslmode=disable";
  auto saved = app.db().DBSaveConnection(conn, password, false);
  if (!saved) {
    std::fprintf(stderr, "db_bench: %s\n", saved.error().text.c_str());
    return 1;
  }
  const std::string id = saved->id;
  // Builds ten columns of mixed types: int, bigint, text, numeric, float8, bool, date,
  // timestamptz, uuid, and a text column that is NULL on every fifth row. IF NOT EXISTS reuses the
  // table if a previous run did not reach the DROP.
  auto setup = app.db().DBQuery(
      id,
      "CREATE TABLE IF NOT EXISTS bench_rows AS SELECT g AS id, g::bigint * 1000003 AS big, "
      "'name ' || g AS name, (g / 7.0)::numeric(12,3) AS amount, g / 3.0::float8 AS ratio, "
      "g % 2 = 0 AS flag, DATE '2020-01-01' + g % 1000 AS day, TIMESTAMPTZ '2020-01-01 "
      "00:00:00+00' "
      "+ g * INTERVAL '1 second' AS at, md5(g::text)::uuid AS uid, CASE WHEN g % 5 = 0 THEN NULL "
      "ELSE repeat('x', g % 40) END AS note FROM generate_series(1, " +
          std::to_string(kRows) + ") g",
      0);
  if (!setup) {
    std::fprintf(stderr, "db_bench: %s\n", setup.error().text.c_str());
    return 1;
  }
  const std::string sql = "SELECT * FROM bench_rows ORDER BY id";

  // The same frame the bridge sends back for a call.
  const auto ours = [&] {
    // Passes the same arguments the page sends: connection id, SQL and 0.
    bj::array args{bj::value(id), bj::value(sql), bj::value(0)};
    auto result = catalogue.call("DBQuery", args);
    if (!result) {
      std::fprintf(stderr, "db_bench: %s\n", result.error().c_str());
      std::exit(1);
    }
    // Wraps the result in an id/result object and serializes it, so the timing includes the JSON
    // encoding and the function returns the frame's size in bytes.
    bj::object frame{{"id", 1}, {"result", std::move(*result)}};
    return bj::serialize(frame).size();
  };
  // -X skips the psql startup file and -At prints unaligned, tuples-only rows. The SQL sits inside
  // single quotes on the shell line.
  const std::string psql = "PGPASSWORD=" + password + " psql -X -At -h " + host + " -p " + port +
                           " -U " + user + " -d " + db + " -c '" + sql + "' >/dev/null";

  // This untimed call opens the connection and warms the caches.
  ours();  // connects and warms the caches
  double best = 1e9, bestPsql = 1e9;
  std::size_t bytes = 0;
  // Alternates the two sides in each of five rounds and keeps the best time of each.
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    bytes = ours();
    best = std::min(best, seconds(Clock::now() - t0));
    t0 = Clock::now();
    if (std::system(psql.c_str()) != 0) {
      std::fprintf(stderr, "db_bench: psql failed\n");
      return 1;
    }
    bestPsql = std::min(bestPsql, seconds(Clock::now() - t0));
  }
  // A ratio above the target only changes the printed verdict; the exit code stays 0.
  const double ratio = best / bestPsql;
  std::printf("DBQuery %d rows x 10 columns: %.1f ms, %.1f MB of JSON\n", kRows, best * 1e3,
              static_cast<double>(bytes) / 1e6);
  std::printf("psql -At -c to /dev/null:        %.1f ms\n", bestPsql * 1e3);
  std::printf("ratio %.2f (target %.1f or less) %s\n", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "ok" : "OVER TARGET");
  // VmHWM is the whole process's peak, including the largest result held in `ours`.
  std::printf("peak RSS %.1f MiB\n", static_cast<double>(peakRssKiB()) / 1024);
  // The DROP's result is not checked.
  app.db().DBQuery(id, "DROP TABLE bench_rows", 0);
  std::filesystem::remove_all(dir);
  return 0;
}
