// Where the web view departs from WebKitGTK's defaults to cost less: the app shows one local
// document that may stay open all summer, not a browser's many pages. Every choice here was
// measured with bench/startup.bench.mjs (figures in bench/README.md); keep new ones in this file.
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

// A web context on `data`, with the settings that can only be given when it is made.
WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data);

// Applied to the view's settings before its first load.
void tune_view_settings(WebKitSettings* settings);

// The application's GTK settings, which the web engine follows too; applied before the first web
// view is made, and kept when the desktop's settings change.
void tune_gtk_settings(GtkSettings* settings);

}  // namespace qingribu
