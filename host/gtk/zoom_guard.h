// The window's zoom: it follows the desktop's text-scaling factor and the user's Ctrl+plus,
// Ctrl+minus and Ctrl+0; an accidental pinch or Ctrl+wheel does not zoom.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

void set_up_zoom(GtkWindow* window, WebKitWebView* view);

}  // namespace qingribu
