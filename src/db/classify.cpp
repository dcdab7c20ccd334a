#include "db/classify.hpp"

#include <re2/re2.h>

namespace tv::db {

bool returnsRows(std::string_view sql) {
  static const RE2 leading(R"(^(?:\s+|--[^\n]*\n?|#[^\n]*\n?|/\*(?s:.*?)\*/)*)");
  static const RE2 verb(
      R"((?i)^(select|with|show|describe|desc|explain|pragma|values|table|call|exec|execute|sp_\w+|help|analyze)\b)");
  // \b keeps identifiers such as returning_things from matching.
  static const RE2 returning(R"((?i)\b(returning|output\s+(inserted|deleted))\b)");
  re2::StringPiece rest(sql.data(), sql.size());
  RE2::Consume(&rest, leading);
  while (!rest.empty() && rest[0] == '(') {
    rest.remove_prefix(1);
    while (!rest.empty() &&
           (rest[0] == ' ' || rest[0] == '\t' || rest[0] == '\r' || rest[0] == '\n'))
      rest.remove_prefix(1);
  }
  return RE2::PartialMatch(rest, verb) || RE2::PartialMatch(rest, returning);
}

}  // namespace tv::db
