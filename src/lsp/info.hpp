#pragma once
// What LspStart tells the page about the server of a language and folder.
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <boost/json/value.hpp>

#include "base/env_record.hpp"
#include "base/json.hpp"

namespace tv::lsp {

struct LspInfo {
  // language|environment label|root folder|client instance; empty when no server was started
  std::string key;
  Env env;
  std::string command;  // the configured server command line; empty when none
  std::optional<std::map<std::string, boost::json::value>> settings;  // null when none
  std::string rootUri;  // the root folder as the page's file URI; empty for no root

  static constexpr auto jsonFields() {
    using I = LspInfo;
    using json::field;
    return std::tuple{field("key", &I::key), field("env", &I::env), field("command", &I::command),
                      field("settings", &I::settings), field("rootUri", &I::rootUri)};
  }
};

}  // namespace tv::lsp
