#pragma once
// The bound operations: one table from operation name to a handler that decodes the page's
// JSON arguments into the operation's parameter types, runs it and encodes its result. Each
// component adds its operations as rows (see operations.cpp).
#include <boost/json.hpp>

#include <expected>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::app {

using CallResult = std::expected<boost::json::value, std::string>;

namespace detail {

template <class T>
struct IsExpected : std::false_type {};
template <class T, class E>
struct IsExpected<std::expected<T, E>> : std::true_type {};

template <class R>
CallResult encodeResult(R&& r) {
  using T = std::decay_t<R>;
  if constexpr (IsExpected<T>::value) {
    if (!r) return std::unexpected(r.error().text);
    if constexpr (std::is_void_v<typename T::value_type>) {
      return boost::json::value(nullptr);
    } else {
      return json::encode(*r);
    }
  } else {
    return json::encode(r);
  }
}

std::string argumentCountError(std::string_view op, std::size_t want, std::size_t got);

}  // namespace detail

// The positions (from 0) of an operation's arguments that name files or folders: each a string
// or a list of strings.
using PathArgs = std::vector<std::size_t>;

// The refusal of a path argument that holds a NUL character, or empty when there is none. The
// system sees a path only up to its first NUL ("/\0xyz" is "/"), so such a path never reaches
// an operation, not even its checks.
std::string nulInPaths(std::string_view op, const boost::json::array& args, const PathArgs& paths);

class Catalogue {
 public:
  using Handler = std::function<CallResult(const boost::json::array&)>;

  // Binds a member function of `target`; its parameter types say how each argument decodes,
  // and `paths` which of them are paths.
  template <class Obj, class R, class... Args>
  void add(std::string name, Obj& target, R (Obj::*fn)(Args...), PathArgs paths = {}) {
    addHandler(name, [name, &target, fn, paths](const boost::json::array& args) -> CallResult {
      if (auto refused = nulInPaths(name, args, paths); !refused.empty())
        return std::unexpected(std::move(refused));
      return invoke<Args...>(
          name, args, [&](Args... a) { return (target.*fn)(std::forward<Args>(a)...); },
          std::index_sequence_for<Args...>{});
    });
  }
  template <class Obj, class R, class... Args>
  void add(std::string name, Obj& target, R (Obj::*fn)(Args...) const, PathArgs paths = {}) {
    addHandler(name, [name, &target, fn, paths](const boost::json::array& args) -> CallResult {
      if (auto refused = nulInPaths(name, args, paths); !refused.empty())
        return std::unexpected(std::move(refused));
      return invoke<Args...>(
          name, args, [&](Args... a) { return (target.*fn)(std::forward<Args>(a)...); },
          std::index_sequence_for<Args...>{});
    });
  }

  // Calls of `name` with the same first argument are run in the order the page sent them.
  void keepOrder(std::string name) { ordered_.insert(std::move(name)); }
  const std::set<std::string, std::less<>>& ordered() const { return ordered_; }

  CallResult call(std::string_view op, const boost::json::array& args) const;
  bool has(std::string_view op) const { return table_.contains(std::string(op)); }
  std::vector<std::string> names() const;

 private:
  void addHandler(const std::string& name, Handler h);

  template <class... Args, class F, std::size_t... I>
  static CallResult invoke(const std::string& name, const boost::json::array& args, F&& f,
                           std::index_sequence<I...>) {
    if (args.size() != sizeof...(Args))
      return std::unexpected(detail::argumentCountError(name, sizeof...(Args), args.size()));
    std::tuple<std::decay_t<Args>...> values;
    std::string error;
    (
        [&] {
          if (!error.empty()) return;
          if (auto r = json::decodeInto(std::get<I>(values), args[I]); !r)
            error = name + ": argument " + std::to_string(I + 1) + ": " + r.error().text;
        }(),
        ...);
    if (!error.empty()) return std::unexpected(error);
    using R = std::invoke_result_t<F, Args...>;
    if constexpr (std::is_void_v<R>) {
      f(std::move(std::get<I>(values))...);
      return boost::json::value(nullptr);
    } else {
      return detail::encodeResult(f(std::move(std::get<I>(values))...));
    }
  }

  std::unordered_map<std::string, Handler> table_;
  std::set<std::string, std::less<>> ordered_;
};

}  // namespace tv::app
