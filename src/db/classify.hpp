#pragma once
#include <string_view>

namespace tv::db {

// True when the statement gives a result set: a query, a listing or a procedure call, or a
// change that hands rows back through RETURNING or OUTPUT.
bool returnsRows(std::string_view sql);

}  // namespace tv::db
