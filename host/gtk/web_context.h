// The web view's context: a persistent per-user profile, the app origin and the sandbox.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

// Local storage lives under $XDG_DATA_HOME/com.qingribu.app and the cache under
// $XDG_CACHE_HOME/com.qingribu.app, the same folders on every run.
WebKitWebContext* create_web_context();

}  // namespace qingribu
