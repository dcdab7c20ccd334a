#pragma once
// Writing the back end's JSON files (settings, state, connections): the stored-file text form
// (base/json_format.hpp) with a final line feed, written to path + ".tmp" and renamed over the
// path, so a reader sees the old file or the new one, never a part of it.
#include <boost/json.hpp>

#include <filesystem>

#include "base/error.hpp"
#include "base/json.hpp"

namespace tv::config {

// The first error wins; after a failed rename the temporary file stays behind.
Status writeJSONValue(const std::filesystem::path& path, const boost::json::value& value);

template <class T>
Status writeJSON(const std::filesystem::path& path, const T& value) {
  return writeJSONValue(path, json::encode(value));
}

}  // namespace tv::config
