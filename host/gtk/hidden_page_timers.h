// Page timers keep their pace while the window is minimized or covered.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

// Switches off the engine's slowing of page timers in a hidden window: the focus timer's display
// and the reminder scheduler tick once a second whether or not the window is seen.
void keep_page_timers_when_hidden(WebKitSettings* settings);

}  // namespace qingribu
