// The window closes only after its page has had its say: the view is asked to close, which runs
// the page's "beforeunload" (where it stores what it put off until after a paint), and the window
// is destroyed once the view agrees. A page that does not answer in time is closed all the same.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

inline constexpr guint kPageCloseTimeoutMs = 3000;

// The view's close request (its own, the page's window.close() or WebDriver's) destroys `window`.
void destroy_window_on_view_close(GtkWindow* window, WebKitWebView* view);

// Asks the page to close; the window is destroyed when it has, or after kPageCloseTimeoutMs.
void close_page_then_window(GtkWindow* window, WebKitWebView* view);

}  // namespace qingribu
