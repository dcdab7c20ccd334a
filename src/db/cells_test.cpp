// Display cells of each client's own value types, read from the real databases.
#include <gtest/gtest.h>

#include "db/drivers_fixture.hpp"

namespace tv::db {
namespace {

using testing::DriverTest;

// One selected SQL expression and the cell expected for it; std::nullopt expects SQL NULL.
struct CellCase {
  std::string expr;
  Cell want;
};

// Any driver other than postgres and mysql gets the last list, which is written in SQLite syntax
// (printf, a BLOB cast).
std::vector<CellCase> casesFor(const std::string& driver) {
  // 70000 characters exceed kCellCap, so each driver's repeated-x value is cut to 65536 bytes and
  // followed by its full count.
  const Cell capped = std::string(65536, 'x') + "… (70000 caracteres)";
  // The timestamptz case depends on the session offset set in the test, which makes the value come
  // back unshifted with +02:00.
  if (driver == "postgres")
    return {
        {"1e21::float8", "1e+21"},
        {"1e-7::float8", "1e-07"},
        {"123.5::float8", "123.5"},
        {"0::float8", "0"},
        {"0.1::float4", "0.1"},
        {"'NaN'::float8", "NaN"},
        {"DATE '2024-03-09'", "2024-03-09"},
        {"TIMESTAMP '2024-03-09 10:11:12.25'", "2024-03-09 10:11:12.25"},
        {"TIMESTAMPTZ '2024-05-06 07:08:01.5+02'", "2024-05-06 07:08:01.5 +02:00"},
        {"'\\x00ff'::bytea", "0x00FF"},
        {"convert_to('héllo', 'UTF8')", "héllo"},
        {"'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'::uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {"true", "true"},
        {"12345678901234567890.125::numeric", "12345678901234567890.125"},
        {"'{1,2}'::int[]", "{1,2}"},
        {"NULL::text", std::nullopt},
        {"repeat('x', 70000)", capped},
    };
  // Bit values arrive as bytes: b'11111111' is not valid UTF-8 and shows as hex, while b'101' is
  // one valid byte and shows as text.
  if (driver == "mysql")
    return {
        {"1e21", "1e+21"},
        {"CAST(1e-7 AS DOUBLE)", "1e-07"},
        {"123.5", "123.5"},
        {"CAST(0.1 AS FLOAT)", "0.1"},
        {"DATE '2024-03-09'", "2024-03-09"},
        {"TIMESTAMP '2024-05-06 07:08:01.5'", "2024-05-06 07:08:01.5"},
        {"X'00FF'", "0x00FF"},
        {"_binary 'héllo'", "héllo"},
        {"b'11111111'", "0xFF"},
        {"b'101'", "\x05"},
        {"12345678901234567890.125", "12345678901234567890.125"},
        {"18446744073709551615", "18446744073709551615"},
        {"NULL", std::nullopt},
        {"REPEAT('x', 70000)", capped},
    };
  // Besides the shared float cases, this list checks that the largest 64-bit integer and a BLOB
  // holding UTF-8 both come back as text.
  return {
      {"1e21", "1e+21"},
      {"1e-7", "1e-07"},
      {"123.5", "123.5"},
      {"0.0", "0"},
      {"X'00FF'", "0x00FF"},
      {"CAST('héllo' AS BLOB)", "héllo"},
      {"9223372036854775807", "9223372036854775807"},
      {"NULL", std::nullopt},
      {"printf('%.*c', 70000, 'x')", capped},
  };
}

TEST_P(DriverTest, CellsFollowTheDisplayRules) {
  // Setting the session offset gives the timestamptz case a predictable "+02:00".
  if (target().driver == "postgres") exec("SET TIME ZONE INTERVAL '+02:00' HOUR TO MINUTE");
  const auto cases = casesFor(target().driver);
  // All cases go into a single SELECT as columns c0, c1 and so on, so one row holds every cell in
  // case order.
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < cases.size(); ++i)
    sql += (i ? ", " : "") + cases[i].expr + " AS c" + std::to_string(i);
  auto r = manager->Query(id, sql, 1000);
  ASSERT_TRUE(r) << r.error().text;
  ASSERT_EQ(r->rows->size(), 1u);
  const auto& row = (*r->rows)[0];
  ASSERT_EQ(row.size(), cases.size());
  ASSERT_EQ(r->types->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Long cells are compared through size and EXPECT_TRUE, so a failure does not print 65 KiB
    // values.
    if (cases[i].want && cases[i].want->size() > 100) {
      ASSERT_TRUE(row[i]);
      EXPECT_EQ(row[i]->size(), cases[i].want->size()) << cases[i].expr;
      EXPECT_TRUE(row[i] == cases[i].want) << cases[i].expr;
      continue;
    }
    // On a mismatch the message names the expression and the column type the driver reported.
    EXPECT_EQ(row[i], cases[i].want) << cases[i].expr << " (" << (*r->types)[i] << ")";
  }
  // Column names come from the AS aliases.
  EXPECT_EQ((*r->columns)[0], "c0");
}

}  // namespace
}  // namespace tv::db
