#pragma once
// Lower case for comparing names and paths without regard to letter case: ASCII plus the
// Latin, Greek and Cyrillic capitals; other text is kept as it is.
#include <string>
#include <string_view>

namespace tv::db {

std::string foldCase(std::string_view s);

}  // namespace tv::db
