#include "hidden_page_timers.h"

#include <cstring>

#include "engine_feature.h"

namespace qingribu {
namespace {

// The engine's own name for the switch (see webkit_settings_get_all_features()).
constexpr const char* kHiddenPageTimerThrottling = "HiddenPageDOMTimerThrottling";

#ifdef QINGRIBU_TEST_BUILD
// Test builds can run with the engine's default, to measure what the switch changes.
bool engine_default_wanted() {
  const char* value = g_getenv("QINGRIBU_TEST_HIDDEN_TIMERS");
  return value && std::strcmp(value, "engine-default") == 0;
}
#else
bool engine_default_wanted() { return false; }
#endif

}  // namespace

void keep_page_timers_when_hidden(WebKitSettings* settings) {
  if (engine_default_wanted()) return;
  // Another engine version may name it differently; the page keeps time by the clock anyway.
  if (!set_engine_feature(settings, kHiddenPageTimerThrottling, false))
    g_warning("web engine has no feature %s; page timers may slow in a hidden window",
              kHiddenPageTimerThrottling);
}

}  // namespace qingribu
