// The page's alert and confirm as the desktop's own modal dialogs, titled with the app's name.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

void show_script_dialogs_natively(WebKitWebView* view, GtkWindow* parent);

}  // namespace qingribu
