/*
 * Tests returnsRows on a table of cases: comments and parentheses before the verb, changes that
 * hand rows back through RETURNING or OUTPUT, procedure calls, the empty string, and word-boundary
 * traps such as "selection" and "returning_things".
 */
#include "db/classify.hpp"

#include <gtest/gtest.h>

namespace tv::db {
namespace {

TEST(Classify, ReturnsRows) {
  struct Case {
    const char* sql;
    bool rows;
  } cases[] = {
      {"SELECT 1", true},
      {"  -- note\n/* a\nb */ ( (\n\tselect 1))", true},
      {"# mysql comment\nSHOW TABLES", true},
      {"with x as (select 1) select * from x", true},
      {"INSERT INTO t (a) VALUES (1) RETURNING id", true},
      {"DELETE FROM t OUTPUT deleted.id WHERE a = 1", true},
      {"UPDATE t SET a = 1", false},
      {"sp_help", true},
      {"EXEC dbo.proc", true},
      {"execute dbo.proc", true},
      {"selection", false},
      {"INSERT INTO returning_things VALUES (1)", false},
      {"CREATE TABLE t (a int)", false},
      {"pragma table_info(t)", true},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(returnsRows(c.sql), c.rows) << c.sql;
}

}  // namespace
}  // namespace tv::db
