#pragma once
// The workbench state the page saves and restores: open projects, open tabs, the chosen
// environment and the page's own layout data.
#include <boost/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/env_record.hpp"
#include "base/json.hpp"

namespace tv::config {

struct State {
  std::vector<std::string> folders;  // open project folders, in order
  std::string activeFolder;
  std::string folder;  // the single folder of older files; the page mirrors the active one here
  Env env;
  std::optional<std::vector<std::string>> openFiles;  // tab order; absent is written as null
  std::string active;                                 // the active tab
  std::optional<std::vector<std::string>> recent;     // recently opened projects
  std::map<std::string, boost::json::value> layout;   // the page's, returned as stored

  static constexpr auto jsonFields() {
    using S = State;
    using json::field;
    using json::Omit;
    return std::tuple{field("folders", &S::folders, Omit::empty),
                      field("activeFolder", &S::activeFolder, Omit::empty),
                      field("folder", &S::folder, Omit::empty),
                      field("env", &S::env),
                      field("openFiles", &S::openFiles),
                      field("active", &S::active),
                      field("recent", &S::recent),
                      field("layout", &S::layout, Omit::empty)};
  }

  // The active folder, else the old single folder, else the first open one, else empty.
  std::string PrimaryFolder() const;
};

// Where the page finds the files the user edits.
struct ConfigPaths {
  std::string settings;
  std::string snippets;

  static constexpr auto jsonFields() {
    return std::tuple{json::field("settings", &ConfigPaths::settings),
                      json::field("snippets", &ConfigPaths::snippets)};
  }
};

}  // namespace tv::config
