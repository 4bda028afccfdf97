// WebDriver control of the main view, for the end-to-end tests (test builds only).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

// Lets WebDriver sessions drive `view`, which must have been built as controlled by automation;
// closing the session's window closes the app.
void allow_automation(WebKitWebContext* context, GtkWindow* window, WebKitWebView* view);

}  // namespace qingribu
