#include "app/operations.hpp"

namespace tv::app {

Catalogue makeCatalogue(App& app) {
  Catalogue c;
  // Application core
  c.add("Version", app, &App::Version);
  c.add("SetDirty", app, &App::SetDirty);
  c.add("Quit", app, &App::Quit);
  return c;
}

}  // namespace tv::app
