// The host's end of the bridge: commands from the page go to the command router, and its result
// or error settles the page's promise.
#pragma once

#include <webkit2/webkit2.h>

#include "core/command_router.h"

namespace qingribu {

// Answers commands only while the view shows the app's own document.
void connect_bridge(WebKitUserContentManager* manager, WebKitWebView* view,
                    const CommandRouter& router);

}  // namespace qingribu
