#include "page_close.h"

namespace qingribu {
namespace {

constexpr const char* kLateCloseKey = "qingribu-late-close";

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

gboolean close_late(gpointer window) {
  g_object_set_data(G_OBJECT(window), kLateCloseKey, nullptr);
  gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

void on_window_destroy(GtkWidget* window, gpointer) {
  const guint timer = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(window), kLateCloseKey));
  if (timer != 0) {
    g_source_remove(timer);
    g_object_set_data(G_OBJECT(window), kLateCloseKey, nullptr);
  }
}

}  // namespace

void destroy_window_on_view_close(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroy), nullptr);
}

void close_page_then_window(GtkWindow* window, WebKitWebView* view) {
  if (g_object_get_data(G_OBJECT(window), kLateCloseKey) == nullptr) {
    const guint timer = g_timeout_add(kPageCloseTimeoutMs, close_late, window);
    g_object_set_data(G_OBJECT(window), kLateCloseKey, GUINT_TO_POINTER(timer));
  }
  webkit_web_view_try_close(view);
}

}  // namespace qingribu
