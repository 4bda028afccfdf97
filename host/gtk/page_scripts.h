// The scripts injected into the page before its own: the bridge, the notification and link
// adapters (page world) and the relay to the host (a script world of the host's own).
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

inline constexpr char kBridgeHandlerName[] = "qingribuBridge";
inline constexpr char kRelayWorldName[] = "qingribu-relay";

// A content manager holding the page scripts, with the bridge's message handler registered in
// the relay's world only. The caller owns the returned reference.
WebKitUserContentManager* create_page_scripts();

// Dispatches a CustomEvent named `event_name` on the page's document, from the relay's world,
// where the page cannot replace `document` or CustomEvent. Does not wait for the page.
void tell_page_event(WebKitWebView* view, const char* event_name);

}  // namespace qingribu
