// Tells the user about a failure with a native message dialog over the window.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace qingribu {

// Shows a non-blocking error dialog; `parent` may be null. Test aid: in test builds with
// QINGRIBU_MESSAGE_LOG=/path set, each message is also appended to that file as one line
// "primary | secondary", so end-to-end tests can see that it was shown.
void show_error_message(GtkWindow* parent, const std::string& primary,
                        const std::string& secondary);

}  // namespace qingribu
