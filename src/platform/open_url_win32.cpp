#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <string>

#include "base/text.hpp"
#include "platform/open_url.hpp"
#include "platform/win_error.hpp"
#include "platform/win_text.hpp"

namespace tv::platform {

Status openExternal(std::string_view url) {
  if (!isExternalUrl(url))
    return fail("refusing to open " + quote(url) + ": not a web or mail address");
  const std::wstring wide = widen(url);
  const auto done = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute reports success as a value above 32.
  if (done <= 32) return fail("cannot open " + quote(url) + ": " + lastWindowsError().text);
  return {};
}

}  // namespace tv::platform
