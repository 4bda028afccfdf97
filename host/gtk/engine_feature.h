// Switches one of the web engine's named features (webkit_settings_get_all_features()).
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

// Enables or disables the feature named `identifier` in `settings`. False when this engine version
// has no feature of that name; nothing changes then.
bool set_engine_feature(WebKitSettings* settings, const char* identifier, bool enabled);

}  // namespace qingribu
