#include "zoom_guard.h"

#include <gdk/gdkkeysyms.h>

namespace qingribu {
namespace {

bool is_zoom_key(guint key) {
  switch (key) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return true;
    default:
      return false;
  }
}

// Runs before the view sees the key, so the shortcut never reaches the engine.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) && is_zoom_key(event->keyval);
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

}  // namespace

void prevent_zoom(GtkWindow* window, WebKitWebView* view) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect_data(
      view, "event", G_CALLBACK(on_view_event), new FirstTouch,
      [](gpointer data, GClosure*) { delete static_cast<FirstTouch*>(data); }, GConnectFlags{});
}

}  // namespace qingribu
