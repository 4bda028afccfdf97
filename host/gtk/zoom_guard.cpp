#include "zoom_guard.h"

#include <gdk/gdkkeysyms.h>

#include "core/zoom_steps.h"

namespace qingribu {
namespace {

constexpr char kInterfaceSchema[] = "org.gnome.desktop.interface";
constexpr char kTextScaleKey[] = "text-scaling-factor";

// Zoom state of one window: the desktop's factor (re-read when it changes) times the user's step.
struct Zoom {
  WebKitWebView* view = nullptr;
  GSettings* settings = nullptr;  // null when the desktop's schema is not installed
  double desktop = 1.0;
  double user = 1.0;

  void apply() const { webkit_web_view_set_zoom_level(view, desktop * user); }
};

// The desktop's interface settings, or null: GSettings aborts on a schema it does not know, so the
// schema and its key are looked up first.
GSettings* interface_settings() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE);
  if (!schema) return nullptr;
  const bool has_key = g_settings_schema_has_key(schema, kTextScaleKey);
  g_settings_schema_unref(schema);
  return has_key ? g_settings_new(kInterfaceSchema) : nullptr;
}

void read_desktop_scale(Zoom& zoom) {
  zoom.desktop =
      zoom.settings ? usable_text_scale(g_settings_get_double(zoom.settings, kTextScaleKey)) : 1.0;
}

void on_text_scale_changed(GSettings*, gchar*, gpointer data) {
  auto& zoom = *static_cast<Zoom*>(data);
  read_desktop_scale(zoom);
  zoom.apply();
}

// Direction of a zoom shortcut: +1 larger, -1 smaller, 0 back to the start size; other keys none.
bool zoom_direction(guint key, int& direction) {
  switch (key) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add:
      direction = 1;
      return true;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract:
      direction = -1;
      return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      direction = 0;
      return true;
    default:
      return false;
  }
}

// Runs before the view sees the key, so the engine's own handling never doubles the step.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  int direction = 0;
  if (!(event->state & GDK_CONTROL_MASK) || !zoom_direction(event->keyval, direction)) return FALSE;
  auto& zoom = *static_cast<Zoom*>(data);
  zoom.user = next_zoom_step(zoom.user, direction);
  zoom.apply();
  return TRUE;
}

// The one touch point the view may see; a second finger would start a pinch, so its events are
// withheld while the first is down. One-finger touches still scroll and tap.
struct FirstTouch {
  GdkEventSequence* sequence = nullptr;
};

gboolean on_view_event(GtkWidget*, GdkEvent* event, gpointer data) {
  auto& first = *static_cast<FirstTouch*>(data);
  GdkEventSequence* sequence = gdk_event_get_event_sequence(event);
  switch (event->type) {
    case GDK_SCROLL:
      return (event->scroll.state & GDK_CONTROL_MASK) != 0;
    case GDK_TOUCHPAD_PINCH:
      return TRUE;
    case GDK_TOUCH_BEGIN:
      if (!first.sequence) first.sequence = sequence;
      return sequence != first.sequence;
    case GDK_TOUCH_UPDATE:
      return sequence != first.sequence;
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      if (sequence != first.sequence) return TRUE;
      first.sequence = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

void free_zoom(gpointer data, GClosure*) {
  auto* zoom = static_cast<Zoom*>(data);
  if (zoom->settings) {
    g_signal_handlers_disconnect_by_data(zoom->settings, zoom);
    g_object_unref(zoom->settings);
  }
  delete zoom;
}

}  // namespace

void set_up_zoom(GtkWindow* window, WebKitWebView* view) {
  auto* zoom = new Zoom{view, interface_settings()};
  read_desktop_scale(*zoom);
  if (zoom->settings) {
    g_signal_connect(zoom->settings, "changed::text-scaling-factor",
                     G_CALLBACK(on_text_scale_changed), zoom);
  }
  zoom->apply();
  g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_key_press), zoom, free_zoom,
                        GConnectFlags{});
  g_signal_connect_data(
      view, "event", G_CALLBACK(on_view_event), new FirstTouch,
      [](gpointer data, GClosure*) { delete static_cast<FirstTouch*>(data); }, GConnectFlags{});
}

}  // namespace qingribu
