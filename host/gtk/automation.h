// WebDriver control of the main view, for the end-to-end tests (test builds only).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

// Lets WebDriver sessions drive `view`, which must have been built as controlled by automation.
// Closing the session's window closes the view, and with it the app (see page_close.h).
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace qingribu
