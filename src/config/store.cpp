#include "config/store.hpp"

#include <system_error>

#include "config/write_json.hpp"
#include "platform/config_dir.hpp"
#include "platform/files.hpp"

namespace tv::config {

namespace {

std::string utf8(const std::filesystem::path& p) {
  const auto s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Adds the default's commands for the environment kinds the user's map does not name.
void fillKinds(KindMap& user, const KindMap& defaults) {
  for (const auto& [kind, command] : defaults)
    user.try_emplace(kind, command);
}

void fillKinds(std::optional<KindMap>& user, const std::optional<KindMap>& defaults) {
  if (!defaults || defaults->empty()) return;
  if (!user) user.emplace();
  fillKinds(*user, *defaults);
}

template <class T>
void fillUnset(std::optional<T>& user, const std::optional<T>& defaults) {
  if (!user) user = defaults;
}

}  // namespace

Store::Store(std::filesystem::path dir) : dir_(std::move(dir)) {}

ConfigPaths Store::Paths() const {
  return {.settings = utf8(SettingsPath()), .snippets = utf8(SnippetsPath())};
}

Result<std::unique_ptr<Store>> NewStore() {
  auto base = TV_TRY(platform::userConfigDir());
  return NewStoreIn(base / "talvoro");
}

Result<std::unique_ptr<Store>> NewStoreIn(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("mkdir " + utf8(dir) + ": " + ec.message());
  return std::make_unique<Store>(dir);
}

void mergeLanguageDefaults(Settings& settings) {
  if (!settings.languages) return;
  const Settings defaults = Defaults();
  for (const auto& [id, def] : *defaults.languages) {
    auto it = settings.languages->find(id);
    if (it == settings.languages->end()) continue;
    LanguageSettings& user = it->second;
    fillKinds(user.run, def.run);
    fillKinds(user.format, def.format);
    fillKinds(user.version, def.version);
    fillKinds(user.lsp, def.lsp);
    fillKinds(user.lspInstall, def.lspInstall);
    fillUnset(user.lspSettings, def.lspSettings);
    fillUnset(user.insertSpaces, def.insertSpaces);
    fillUnset(user.formatOnSave, def.formatOnSave);
    if (user.tabSize == 0) user.tabSize = def.tabSize;
  }
}

Result<Settings> LoadedSettings::checked() && {
  if (!status) return fail(status.error());
  return std::move(settings);
}

LoadedSettings Store::LoadSettings() {
  std::lock_guard lock(mu_);
  auto text = platform::readFile(SettingsPath());
  if (!text) {
    if (!text.error().is(Errc::not_found)) return {Defaults(), fail(text.error())};
    // The first read brings settings.json into being, so the user has a file to edit.
    Settings settings = Defaults();
    Status written = writeJSON(SettingsPath(), settings);
    return {std::move(settings), std::move(written)};
  }
  auto value = json::parse(*text);
  if (!value) return {Defaults(), fail(value.error().wrap("settings.json"))};
  Settings settings = Defaults();
  // Nothing of a file that fails to decode is kept: half of the user's settings would be
  // neither theirs nor the defaults.
  if (auto st = json::decodeInto(settings, *value); !st)
    return {Defaults(), fail(st.error().wrap("settings.json"))};
  mergeLanguageDefaults(settings);
  return {std::move(settings), {}};
}

State Store::LoadState() const {
  State state;
  if (auto text = platform::readFile(statePath())) {
    // A damaged file is not worth an error: what decoded before the fault is kept and the
    // rest starts empty.
    if (auto value = json::parse(*text)) (void)json::decodeInto(state, *value);
  }
  if (state.folders.empty() && !state.folder.empty()) state.folders = {state.folder};
  if (state.activeFolder.empty() && !state.folders.empty()) state.activeFolder = state.folders[0];
  if (state.folder.empty() && !state.activeFolder.empty()) state.folder = state.activeFolder;
  return state;
}

Status Store::SaveState(const State& state) {
  std::lock_guard lock(mu_);
  return writeJSON(statePath(), state);
}

Result<std::string> Store::LoadSnippets() const {
  auto text = platform::readFile(SnippetsPath());
  if (text) return text;
  if (!text.error().is(Errc::not_found)) return text;
  // Written in place: the user edits this file, and a half-written default is simply written
  // again on the next start.
  TV_TRY(platform::writeFile(SnippetsPath(), defaultSnippets(), 0644));
  return std::string(defaultSnippets());
}

}  // namespace tv::config
