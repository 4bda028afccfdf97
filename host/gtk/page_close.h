// The window closes only after its page has had its say. The page is first told that its window
// is closing; it stores what it put off until after a paint and answers once its storage has
// taken it. Only then is the view asked to close (the page's "beforeunload"), and the window is
// destroyed once the view agrees. The close request alone would not do: the engine gives a page
// 50 ms to answer it and closes it anyway, and storing years of records can take longer. A page
// that does not answer in time is closed all the same. The page's half is
// page/shell/close-handshake.js.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace qingribu {

inline constexpr guint kPageCloseTimeoutMs = 3000;

// The DOM events, on the page's document, that tell the page its window is about to close, and
// by which the page answers that its storage has taken what it wrote.
inline constexpr char kWindowClosingEvent[] = "qingribu-window-closing";
inline constexpr char kPageStoredEvent[] = "qingribu-page-stored";

// The view's close request (its own, the page's window.close() or WebDriver's) destroys `window`.
void destroy_window_on_view_close(GtkWindow* window, WebKitWebView* view);

// Tells the page, then asks it to close; the window is destroyed when it has, or after
// kPageCloseTimeoutMs.
void close_page_then_window(GtkWindow* window, WebKitWebView* view);

}  // namespace qingribu
