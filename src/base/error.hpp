#pragma once
// Every fallible operation returns Result<T>: the value or an Error whose text is what the
// user (or the page) sees. The code survives wrapping so callers can still recognise a
// cancellation or a missing file after context has been prepended.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace tv {

enum class Errc {
  other,
  cancelled,
  timeout,
  not_found,
  exists,
  invalid_argument,
  permission_denied,
};

struct Error {
  Errc code = Errc::other;
  std::string text;

  Error() = default;
  explicit Error(std::string message, Errc c = Errc::other) : code(c), text(std::move(message)) {}

  bool is(Errc c) const { return code == c; }
  // "context: cause", keeping the cause's code.
  Error wrap(std::string_view context) const {
    Error e = *this;
    e.text = std::string(context) + ": " + text;
    return e;
  }
};

template <class T>
using Result = std::expected<T, Error>;
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, Errc c = Errc::other) {
  return std::unexpected(Error(std::move(message), c));
}
inline std::unexpected<Error> fail(Error e) {
  return std::unexpected(std::move(e));
}

}  // namespace tv

// Propagates the error of a Result expression, yielding its value otherwise (GNU statement
// expression; g++ and clang both have it).
#define TV_TRY(...)                                                                 \
  ({                                                                                \
    auto&& tv_try_result_ = (__VA_ARGS__);                                          \
    if (!tv_try_result_) return std::unexpected(std::move(tv_try_result_).error()); \
    std::move(tv_try_result_).value();                                              \
  })
