// A web context on a persistent profile of its own, sandboxed and tuned as the app's: the app's
// window and the start-up benchmarks' bare window are set up alike from here.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

// Local storage under $XDG_DATA_HOME/<name> and the cache under $XDG_CACHE_HOME/<name>, the same
// folders on every run.
WebKitWebContext* create_profile_context(const char* name);

}  // namespace qingribu
