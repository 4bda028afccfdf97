/*
 * Switches one WebKit engine feature on or off by its identifier and reports whether the engine
 * lists it.
 */
#include "engine_feature.h"

#include <cstring>

namespace qingribu {

bool set_engine_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  bool found = false;
  for (gsize i = 0; i < webkit_feature_list_get_length(features) && !found; ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::strcmp(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      found = true;
    }
  }
  // The list owns its features, so it is released only after the match has been applied.
  webkit_feature_list_unref(features);
  return found;
}

}  // namespace qingribu
