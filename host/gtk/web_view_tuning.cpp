#include "web_view_tuning.h"

namespace qingribu {
namespace {

// With gtk-cursor-blink off, the engine repaints a focused field's caret on every frame instead
// of leaving it drawn: about 5 % of a core for as long as a field has focus. A caret that blinks
// once a day is the steady caret that setting asks for.
constexpr int kSteadyCaretBlinkMs = 24 * 60 * 60 * 1000;

void keep_caret_steady_without_blinking(GtkSettings* settings) {
  gboolean blink = TRUE;
  g_object_get(settings, "gtk-cursor-blink", &blink, nullptr);
  if (blink) return;
  g_object_set(settings, "gtk-cursor-blink-time", kSteadyCaretBlinkMs, "gtk-cursor-blink", TRUE,
               nullptr);
}

void on_cursor_blink_changed(GtkSettings* settings, GParamSpec*, gpointer) {
  keep_caret_steady_without_blinking(settings);
}

}  // namespace

WebKitWebContext* new_tuned_web_context(WebKitWebsiteDataManager* data) {
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  // No history to go back to and one small document: no memory cache for other pages.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void tune_view_settings(WebKitSettings* settings) {
  // Compositing on the GPU (or, without one, on Mesa's software GL) costs the web process about
  // 100 MiB and the first frame over a second; the page has no animation or 3D that needs it,
  // and draws the same without it.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void tune_gtk_settings(GtkSettings* settings) {
  keep_caret_steady_without_blinking(settings);
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_signal_connect(settings, "notify::gtk-cursor-blink", G_CALLBACK(on_cursor_blink_changed),
                   nullptr);
}

}  // namespace qingribu
