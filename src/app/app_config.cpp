// Bound operations of the configuration store.
#include "app/app.hpp"

namespace tv::app {

namespace {

// The one error every operation below returns when the App has no configuration store.
Error noStore() {
  return Error("no configuration store");
}

}  // namespace

// The store may be null, since the default constructor passes nullptr, so each operation checks it
// first.
App::App(std::unique_ptr<config::Store> store) : store_(std::move(store)) {}

Result<config::Settings> App::GetSettings() {
  if (!store_) return fail(noStore());
  return store_->LoadSettings();
}

// Needs no store, so it answers even while settings.json cannot be read.
config::Settings App::GetDefaultSettings() const {
  return config::Defaults();
}

Result<config::ConfigPaths> App::GetConfigPaths() const {
  if (!store_) return fail(noStore());
  return store_->Paths();
}

Result<std::string> App::GetSnippets() const {
  if (!store_) return fail(noStore());
  return store_->LoadSnippets();
}

// Unlike the others, a missing store gives an empty State instead of an error.
config::State App::GetState() const {
  if (!store_) return {};
  return store_->LoadState();
}

Status App::SaveState(const config::State& state) {
  if (!store_) return fail(noStore());
  return store_->SaveState(state);
}

}  // namespace tv::app
