#include "page_close.h"

#include "page_scripts.h"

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

// Sent from the host's own script world, where the page cannot replace `document` or
// CustomEvent; the DOM is shared, so the page's listeners run. The page answers once its storage
// has taken what it wrote, which may be after the call returns.
constexpr char kTellPage[] = R"(return new Promise((resolve) => {
  document.addEventListener(answer, () => resolve(true), { once: true });
  document.dispatchEvent(new CustomEvent(closing));
});)";

// The page has stored what waited (or could not be reached): now the view may close. The window
// may already be gone, closed late.
void on_page_answered(GObject* view, GAsyncResult* result, gpointer data) {
  auto* window_ref = static_cast<GWeakRef*>(data);
  auto* window = static_cast<GObject*>(g_weak_ref_get(window_ref));
  g_weak_ref_clear(window_ref);
  g_free(window_ref);
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
  if (window == nullptr) return;
  webkit_web_view_try_close(WEBKIT_WEB_VIEW(view));
  g_object_unref(window);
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
  GVariantDict names;
  g_variant_dict_init(&names, nullptr);
  g_variant_dict_insert(&names, "closing", "s", kWindowClosingEvent);
  g_variant_dict_insert(&names, "answer", "s", kPageStoredEvent);
  auto* window_ref = g_new0(GWeakRef, 1);
  g_weak_ref_init(window_ref, window);
  webkit_web_view_call_async_javascript_function(view, kTellPage, -1, g_variant_dict_end(&names),
                                                 kRelayWorldName, nullptr, nullptr,
                                                 on_page_answered, window_ref);
}

}  // namespace qingribu
