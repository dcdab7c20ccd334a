/*
 * Builds the operation catalogue by having the application bind its services into it.
 */
#include "app/operations.hpp"

namespace tv::app {

Catalogue makeCatalogue(App& app) {
  Catalogue c;
  app.bind(c);
  return c;
}

}  // namespace tv::app
