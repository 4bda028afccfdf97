// The one window of the app: the web view showing the document from the app origin.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/command_router.h"
#include "core/services.h"
#include "startup_watch.h"

namespace qingribu {

struct MainWindowParts {
  GtkApplication* app;
  WebKitWebContext* context;
  const CommandRouter* router;
  LinkOpener* opener;
  bool automation;  // the view is driven by WebDriver (test builds only)
  bool hidden;      // started in the background: the page loads, the window is not shown
  FatalError fatal;
};

struct MainWindow {
  GtkWindow* window;
  WebKitWebView* view;
};

// Builds the window and starts loading the document; shows and focuses it unless hidden.
MainWindow open_main_window(const MainWindowParts& parts);

}  // namespace qingribu
