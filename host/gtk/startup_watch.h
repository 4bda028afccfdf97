// Turns a web view that cannot show the app's document at start-up into a fatal error.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace qingribu {

using FatalError = std::function<void(const std::string& message)>;

// Until the document has loaded once, a crashed web process or a failed load of the entry is
// fatal. A web process that dies later is started again by reloading the document.
void watch_startup(WebKitWebView* view, FatalError fatal);

}  // namespace qingribu
