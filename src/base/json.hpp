#pragma once
// Records are data: a record lists its JSON fields once, in a static `jsonFields()`, and that
// one table drives both encoding and decoding, so key names, member order and omission rules
// live in a single place.
//
//   struct Env {
//     std::string kind, distro;
//     static constexpr auto jsonFields() {
//       return std::tuple{tv::json::field("kind", &Env::kind), tv::json::field("distro",
//       &Env::distro)};
//     }
//   };
//
// Decoding follows the conventions the page and the stored files rely on: member names match
// case-insensitively (an exact match wins) and unknown members are ignored. Decoding into an
// existing value merges: a record keeps the members the text leaves out; a map keeps the keys
// the text does not name and replaces the entries it names as a whole; an array decides the
// length of a list, and its elements decode over the existing elements at the same positions.
// null clears a list, a map or an optional and leaves anything else unchanged.
//
// Free-form values (boost::json::value) are encoded with their object keys sorted, like maps,
// so that written files do not depend on the order a value arrived in.
#include <boost/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/error.hpp"

namespace tv::json {

namespace bj = boost::json;

enum class Omit { never, empty };

template <class R, class M>
struct Field {
  std::string_view key;
  M R::*member;
  Omit omit = Omit::never;
};

template <class R, class M>
constexpr Field<R, M> field(std::string_view key, M R::*member, Omit omit = Omit::never) {
  return Field<R, M>{key, member, omit};
}

template <class T>
concept Record = requires {
  T::jsonFields();
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T>
struct IsStringMap<std::map<std::string, T>> : std::true_type {};

std::string_view kindName(bj::kind k);

// ---- encoding -------------------------------------------------------------------------------

template <class T>
bj::value encode(const T& v);

template <class T>
bool isEmpty(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return !v;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return v == T{};
  } else if constexpr (std::is_same_v<T, std::string> || IsVector<T>::value ||
                       IsStringMap<T>::value) {
    return v.empty();
  } else if constexpr (IsOptional<T>::value) {
    // An optional list or map is left out like a plain one: when absent or empty.
    if (!v.has_value()) return true;
    if constexpr (IsVector<typename T::value_type>::value ||
                  IsStringMap<typename T::value_type>::value)
      return v->empty();
    return false;
  } else {
    return false;
  }
}

// A copy of a free-form value with the members of every object in sorted key order.
bj::value sortedKeys(const bj::value& v);

template <Record T>
bj::object encodeRecord(const T& v) {
  bj::object out;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              const auto& m = v.*(f.member);
              if (f.omit == Omit::empty && isEmpty(m)) return;
              out.emplace(f.key, encode(m));
            }(),
            ...);
      },
      T::jsonFields());
  return out;
}

template <class T>
bj::value encode(const T& v) {
  if constexpr (std::is_same_v<T, bj::value>) {
    return sortedKeys(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return bj::value(v);
  } else if constexpr (std::is_integral_v<T>) {
    return bj::value(static_cast<std::int64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    return bj::value(static_cast<double>(v));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return bj::value(bj::string(std::string_view(v)));
  } else if constexpr (IsOptional<T>::value) {
    return v ? encode(*v) : bj::value(nullptr);
  } else if constexpr (IsVector<T>::value) {
    bj::array a;
    a.reserve(v.size());
    for (const auto& e : v)
      a.push_back(encode(e));
    return a;
  } else if constexpr (IsStringMap<T>::value) {
    bj::object o;
    for (const auto& [k, e] : v)
      o.emplace(k, encode(e));
    return o;
  } else if constexpr (Record<T>) {
    return encodeRecord(v);
  } else {
    static_assert(sizeof(T) == 0, "no JSON encoding for this type");
  }
}

// ---- decoding -------------------------------------------------------------------------------

template <class T>
Status decodeInto(T& out, const bj::value& v);

inline Error typeError(std::string_view want, const bj::value& got) {
  return Error(
      "cannot decode JSON " + std::string(kindName(got.kind())) + " as " + std::string(want),
      Errc::invalid_argument);
}

Error rangeError(const bj::value& got, std::string_view min, std::string_view max);

// A number that does not fit the field is an error, never another number: 3000000000 must not
// turn into -1294967296 in an int.
template <class T>
Status decodeInteger(T& out, const bj::value& v) {
  auto outOfRange = [&] {
    return std::unexpected(rangeError(v, std::to_string(std::numeric_limits<T>::min()),
                                      std::to_string(std::numeric_limits<T>::max())));
  };
  auto store = [&](auto n) -> Status {
    if (!std::in_range<T>(n)) return outOfRange();
    out = static_cast<T>(n);
    return {};
  };
  if (v.is_int64()) return store(v.get_int64());
  if (v.is_uint64()) return store(v.get_uint64());
  if (!v.is_double()) return std::unexpected(typeError("integer", v));
  const double d = v.get_double();
  if (!std::isfinite(d) || std::trunc(d) != d) return std::unexpected(typeError("integer", v));
  // Converting a double outside the target type is undefined: compare against powers of two,
  // which doubles hold exactly.
  if (d >= -0x1p63 && d < 0x1p63) return store(static_cast<std::int64_t>(d));
  if (d >= 0 && d < 0x1p64) return store(static_cast<std::uint64_t>(d));
  return outOfRange();
}

template <Record T>
Status decodeRecord(T& out, const bj::object& o) {
  Status st;
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              if (!st) return;
              const bj::value* v = nullptr;
              if (auto it = o.find(f.key); it != o.end()) {
                v = &it->value();
              } else {
                for (const auto& kv : o)
                  if (equalFold(kv.key(), f.key)) {
                    v = &kv.value();
                    break;
                  }
              }
              if (!v) return;
              if (auto r = decodeInto(out.*(f.member), *v); !r)
                st = std::unexpected(r.error().wrap(std::string(f.key)));
            }(),
            ...);
      },
      T::jsonFields());
  return st;
}

template <class T>
Status decodeInto(T& out, const bj::value& v) {
  if constexpr (std::is_same_v<T, bj::value>) {
    out = v;
    return {};
  } else if constexpr (IsOptional<T>::value) {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    typename T::value_type inner{};
    if (out) inner = *out;
    if (auto r = decodeInto(inner, v); !r) return r;
    out = std::move(inner);
    return {};
  } else {
    if (v.is_null()) {
      if constexpr (IsVector<T>::value || IsStringMap<T>::value) out.clear();
      return {};
    }
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.is_bool()) return std::unexpected(typeError("bool", v));
      out = v.get_bool();
    } else if constexpr (std::is_integral_v<T>) {
      return decodeInteger(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!v.is_number()) return std::unexpected(typeError("number", v));
      out = static_cast<T>(v.to_number<double>());
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) return std::unexpected(typeError("string", v));
      out.assign(v.get_string().data(), v.get_string().size());
    } else if constexpr (IsVector<T>::value) {
      if (!v.is_array()) return std::unexpected(typeError("array", v));
      const auto& items = v.get_array();
      T fresh;
      fresh.reserve(items.size());
      for (std::size_t i = 0; i < items.size(); ++i) {
        typename T::value_type item{};
        if (i < out.size()) item = out[i];
        if (auto r = decodeInto(item, items[i]); !r) return r;
        fresh.push_back(std::move(item));
      }
      out = std::move(fresh);
    } else if constexpr (IsStringMap<T>::value) {
      if (!v.is_object()) return std::unexpected(typeError("object", v));
      for (const auto& kv : v.get_object()) {
        typename T::mapped_type item{};
        if (auto r = decodeInto(item, kv.value()); !r) return r;
        out.insert_or_assign(std::string(kv.key()), std::move(item));
      }
    } else if constexpr (Record<T>) {
      if (!v.is_object()) return std::unexpected(typeError("object", v));
      return decodeRecord(out, v.get_object());
    } else {
      static_assert(sizeof(T) == 0, "no JSON decoding for this type");
    }
    return {};
  }
}

template <class T>
Result<T> decode(const bj::value& v) {
  T out{};
  if (auto r = decodeInto(out, v); !r) return std::unexpected(r.error());
  return out;
}

// Parses text into a value; the error names the line and column of the first fault.
Result<bj::value> parse(std::string_view text);

}  // namespace tv::json
