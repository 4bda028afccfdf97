// Serves the app origin (app://qingribu/...) from the assets compiled into the executable.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

void register_app_scheme(WebKitWebContext* context);

}  // namespace qingribu
