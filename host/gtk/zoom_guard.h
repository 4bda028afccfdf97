// The page is laid out for its own sizes: no zoom by keyboard, Ctrl+wheel or pinch.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

void prevent_zoom(GtkWindow* window, WebKitWebView* view);

}  // namespace qingribu
