#pragma once
#include "app/app.hpp"
#include "app/catalogue.hpp"

namespace tv::app {

// The catalogue of bound operations of `app`.
Catalogue makeCatalogue(App& app);

}  // namespace tv::app
