// Bound operations of the configuration store.
#include "app/config_service.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "base/text.hpp"
#include "platform/path_text.hpp"

namespace tv::app {

namespace {

// Error used by every operation that needs a store when none is set.
Error noStore() {
  return Error("no configuration store");
}

}  // namespace

// Registers the operations with no path positions, so the NUL check does not apply to them.
void ConfigService::bind(Catalogue& c) {
  c.add("GetSettings", *this, &ConfigService::GetSettings);
  c.add("GetDefaultSettings", *this, &ConfigService::GetDefaultSettings);
  c.add("GetConfigPaths", *this, &ConfigService::GetConfigPaths);
  c.add("GetSnippets", *this, &ConfigService::GetSnippets);
  c.add("GetState", *this, &ConfigService::GetState);
  c.add("SaveState", *this, &ConfigService::SaveState);
}

config::LoadedSettings ConfigService::loadSettings() const {
  // Without a store, the defaults are returned along with the no-store error.
  if (!store_) return {config::Defaults(), fail(noStore())};
  return store_->LoadSettings();
}

std::string ConfigService::searchExclude() const {
  // Without a store this is the default exclusion, since loadSettings then returns the defaults.
  return loadSettings().settings.searchExclude;
}

Result<config::Settings> ConfigService::GetSettings() {
  return loadSettings().checked();
}

config::Settings ConfigService::GetDefaultSettings() const {
  return config::Defaults();
}

Result<config::ConfigPaths> ConfigService::GetConfigPaths() const {
  // Without a store, the paths and snippets are errors, not empty values.
  if (!store_) return fail(noStore());
  return store_->Paths();
}

Result<std::string> ConfigService::GetSnippets() const {
  if (!store_) return fail(noStore());
  return store_->LoadSnippets();
}

Status ConfigService::openAtStart(const std::string& folder) {
  std::error_code ec;
  auto path = std::filesystem::absolute(platform::pathFromUtf8(folder), ec);
  // weakly_canonical resolves "." and ".." and symlinks in the part that exists; either error, or
  // a result that is not a directory, is reported as missing.
  if (!ec) path = std::filesystem::weakly_canonical(path, ec);
  if (ec || !std::filesystem::is_directory(path, ec))
    return fail("folder " + quote(folder) + " does not exist");
  std::lock_guard lock(startMu_);
  // Kept under startMu_ until GetState takes it.
  startFolder_ = platform::utf8Text(path);
  return {};
}

config::State ConfigService::GetState() {
  config::State state;
  if (store_) state = store_->LoadState();
  std::string start;
  {
    std::lock_guard lock(startMu_);
    // Only the first GetState after openAtStart receives the start folder; later calls return the
    // saved state as it is.
    start = std::exchange(startFolder_, {});
  }
  if (start.empty()) return state;
  // Older state files name a single folder; keep it open beside the new one.
  if (state.folders.empty() && !state.folder.empty()) state.folders.push_back(state.folder);
  // A folder already open is not added a second time.
  if (std::ranges::find(state.folders, start) == state.folders.end())
    state.folders.push_back(start);
  // The start folder becomes both the active folder and the single folder field.
  state.activeFolder = start;
  state.folder = start;
  return state;
}

Status ConfigService::SaveState(const config::State& state) {
  // Saving without a store fails instead of being dropped quietly.
  if (!store_) return fail(noStore());
  return store_->SaveState(state);
}

}  // namespace tv::app
