// With "keep reminding after the window is closed" on, the close button hides the window: the
// process, the page, its reminders and its focus timer go on as when minimized.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/desktop_settings.h"
#include "core/services.h"

namespace qingribu {

struct CloseToBackground {
  WebKitWebView* view;  // asked to close first when the window closes for real
  DesktopPreferences* preferences;
  Notifier* notifier;
  const bool* quitting;  // set when the app ends for real: the window then closes as usual
};

// Connects the window's close request. The first hiding on this computer sends one notification
// telling how to reopen or quit the app.
void close_to_background(GtkWindow* window, CloseToBackground parts);

}  // namespace qingribu
