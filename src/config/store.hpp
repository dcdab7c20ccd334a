#pragma once
// The per-user configuration folder and the files in it: settings.json (decoded over the
// built-in defaults on every read, so an edit takes effect on the next operation), state.json
// and snippets.json (raw text for the page). Nothing is cached.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "config/settings.hpp"
#include "config/state.hpp"

namespace tv::config {

// What a read of settings.json gave: the settings to work with and, when the file could not be
// used, why. Every operation falls back the same way, to Defaults(); those that must not run on
// settings the user did not choose (running, formatting, terminals, language servers) take
// checked() and fail with the error instead.
struct LoadedSettings {
  Settings settings;
  Status status;

  Result<Settings> checked() &&;
};

class Store {
 public:
  // `dir` must exist; NewStore makes sure of that.
  explicit Store(std::filesystem::path dir);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::filesystem::path SettingsPath() const { return dir_ / "settings.json"; }
  std::filesystem::path SnippetsPath() const { return dir_ / "snippets.json"; }
  std::filesystem::path statePath() const { return dir_ / "state.json"; }
  ConfigPaths Paths() const;

  // The settings of settings.json over the defaults, every known language completed from its
  // defaults. A missing file is created holding the defaults. On failure (unreadable or
  // invalid file, first write failed) the settings are Defaults() and the status says why; an
  // invalid file fails with "settings.json: " and the decoder's message.
  LoadedSettings LoadSettings();

  // Never fails: a missing, unreadable or invalid file gives an empty state.
  State LoadState() const;
  Status SaveState(const State& state);

  // The raw text of snippets.json; a missing file is created with the default text, which is
  // then returned (with the error if the file could not be written).
  Result<std::string> LoadSnippets() const;

 private:
  std::filesystem::path dir_;
  std::mutex mu_;  // serialises settings loading (with its first write) and every write
};

// The store in the user's configuration folder (userConfigDir()/talvoro), created if missing.
Result<std::unique_ptr<Store>> NewStore();
// The same in a given folder.
Result<std::unique_ptr<Store>> NewStoreIn(const std::filesystem::path& dir);

// Completes each language the defaults know from its default entry: missing environment keys,
// unset overrides, a zero tab size and absent server settings take the default's values. A
// language the settings lack is not added; one the defaults do not know is left alone.
void mergeLanguageDefaults(Settings& settings);

// What snippets.json holds before the user changes it.
std::string_view defaultSnippets();

}  // namespace tv::config
