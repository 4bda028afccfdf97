#include "web_view_tuning.h"

namespace qingribu {

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data) {
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  // No history to go back to and one small document: no memory cache for other pages.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void tune_view_settings(WebKitSettings* settings) {
  // Compositing on the GPU (or, without one, on Mesa's software GL) costs the web process about
  // 100 MiB and the first frame over a second; the page has no animation or 3D that needs it,
  // and draws the same without it.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace qingribu
