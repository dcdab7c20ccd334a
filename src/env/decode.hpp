#pragma once
// Output of Windows tools: wsl.exe writes UTF-16 little-endian, most others UTF-8.
#include <string>
#include <string_view>

namespace tv::env {

// UTF-8 text of a tool's output. Bytes that are more than a quarter zeros are read as UTF-16
// little-endian (a leading byte order mark dropped, an odd last byte ignored, an unpaired
// surrogate replaced by U+FFFD); anything else is taken as it is. Carriage returns go.
std::string decodeText(std::string_view bytes);

}  // namespace tv::env
